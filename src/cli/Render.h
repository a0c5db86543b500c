#pragma once
// Offline rendering of songs into a WAV or FLAC file: the songs play on a
// virtual clock through the chosen translator, and the speaker's frequencies
// become samples through the same square-wave synthesis as the audio device.
// The file is written under a temporary name and renamed when complete.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/SongPlayback.h"
#include "cli/ZztEngine.h"

namespace melotar::cli {

enum class SoundFormat { Wav, Flac };

// The format for an output name by its extension (any case); throws
// std::invalid_argument for another one.
SoundFormat SoundFormatFor(const std::filesystem::path& output);

inline constexpr int kDefaultSampleRate = 48000;

struct RenderRequest {
  std::string collectionPath;
  std::vector<std::int32_t> songs;  // empty: every song
  Translator translator = Translator::Jukebox;
  std::filesystem::path output;
  int sampleRate = kDefaultSampleRate;
  unsigned threads = 0;  // songs rendered side by side; 0: one per core
};

struct RenderReport {
  std::vector<std::int32_t> songs;  // as rendered
  std::int64_t frames = 0;
  double seconds = 0;  // of sound
};

// Progress in music lines: `done` of `total`, called from the calling thread.
using RenderProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Renders the songs in order. Throws RunTimeError for a collection or output
// that cannot be used and std::invalid_argument for a song that does not
// exist; nothing is left at the output name then.
RenderReport RenderSongs(const RenderRequest& request, const RenderProgress& progress = {});

// Renders one music line through the translator into `output`.
RenderReport RenderLine(std::string_view musicLine, Translator translator, const std::filesystem::path& output,
                        int sampleRate = kDefaultSampleRate);

// The game engine's speaker segments as 16-bit samples, each segment's edges
// on the nearest sample of its exact time.
std::vector<std::int16_t> RenderZztSamples(std::span<const zzt::SpeakerSegment> segments, int sampleRate);

// Writes 16-bit mono samples in a sound file, whole or not at all.
class SoundFileOutput {
 public:
  SoundFileOutput(const std::filesystem::path& output, int sampleRate);
  ~SoundFileOutput();
  SoundFileOutput(const SoundFileOutput&) = delete;
  SoundFileOutput& operator=(const SoundFileOutput&) = delete;

  void write(std::span<const std::int16_t> samples);
  // Finishes the file and gives it its name.
  void commit();
  std::int64_t frames() const { return frames_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::int64_t frames_ = 0;
};

}  // namespace melotar::cli
