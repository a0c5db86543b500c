#pragma once
// Offline rendering of songs into a WAV or FLAC file or onto standard output:
// the songs play on a virtual clock through the chosen translator, and the
// speaker's segments become samples block by block, through the same
// square-wave synthesis as the audio device, straight into the writer, so
// memory does not grow with the length of the sound. A file is written under
// a temporary name and renamed when complete.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "melotar/SongPlayback.h"
#include "melotar/render/RenderJobs.h"
#include "melotar/render/SampleStream.h"
#include "melotar/render/SoundWriter.h"
#include "music/ZztEngine.h"

namespace melotar {

inline constexpr int kDefaultSampleRate = 48000;

struct RenderRequest {
  CollectionSource collection;      // a file, or bytes held in memory
  std::vector<std::int32_t> songs;  // empty: every song
  Translator translator = Translator::Jukebox;
  std::filesystem::path output;  // "-": standard output
  std::string type;              // one of kOutputTypeNames; empty: by the name
  int sampleRate = kDefaultSampleRate;
  std::optional<double> quality;  // lossy formats; unset: the encoder's default
  unsigned threads = 0;           // --split: files rendered side by side; 0: one per core
  bool force = false;             // replace an existing output (never a read-only one)
  int volumePercent = 100;        // of the normal level; scales the samples only
  // Called when the output is complete, before it takes its name; what it
  // throws leaves no file (--split puts its files in place in order).
  std::function<void()> beforeCommit;
};

struct RenderReport {
  std::vector<std::int32_t> songs;  // as rendered
  std::int64_t frames = 0;
  double seconds = 0;  // of sound
};

// Progress in music lines: `done` of `total`, called from the calling thread.
using RenderProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Renders the songs in order, tagged with the song's title, the collection
// title as album and the track number (one song), or the collection title
// (several). Throws RunTimeError or Refusal for a collection
// or output that cannot be used and std::invalid_argument for a song that
// does not exist; nothing is left at the output name then.
RenderReport RenderSongs(const RenderRequest& request, const RenderProgress& progress = {});

// Renders one music line through the translator (request.collection and
// songs unused).
RenderReport RenderLine(std::string_view musicLine, const RenderRequest& request);

// The game engine's speaker segments as 16-bit samples, each segment's edges
// on the nearest sample of its exact time.
std::vector<std::int16_t> RenderZztSamples(std::span<const zzt::SpeakerSegment> segments, int sampleRate);

}  // namespace melotar
