#pragma once
// 16-bit mono sound written to an open file descriptor as it is rendered: a
// regular file or a pipe. WAV has its header rewritten with the true sizes
// at the end where the output can seek, and becomes RF64 when its data
// passes what a RIFF header can count; on a pipe the header says "length
// unknown", as streaming players expect; its tags are a LIST INFO chunk
// before the samples. FLAC, Ogg Vorbis, Opus and MP3 go through the
// platform's encoder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sound/SoundEncoder.h"

namespace melotar {

enum class OutputType { Wav, Flac, Ogg, Opus, Mp3, Midi };

// The names -t takes, in the order help lists them.
inline constexpr std::string_view kOutputTypeNames[] = {"wav", "flac", "ogg", "opus", "mp3", "mid"};

// The type of an output: from `-t` when given (one of kOutputTypeNames),
// else from the name's extension in any case (.wav, .flac, .ogg, .opus,
// .mp3, .mid, .midi). Throws std::invalid_argument when neither tells it.
OutputType OutputTypeFor(const std::filesystem::path& output, std::string_view typeOption = {});

// The usual extension of a type, with its dot.
std::string ExtensionOf(OutputType type);

// The encoder's format for a type that has one.
std::optional<EncodedFormat> EncodedFormatOf(OutputType type);

// The size of the WAV header this program writes: RIFF, a 28-byte JUNK chunk
// that RF64 turns into its ds64 chunk, fmt and the data chunk header.
inline constexpr std::size_t kWavHeaderBytes = 80;
// The most sample bytes a RIFF header can count.
inline constexpr std::uint64_t kMostRiffDataBytes = 0xFFFFFFFFull - (kWavHeaderBytes - 8);

// The header for `dataBytes` bytes of samples: RIFF with JUNK when they fit,
// RF64 with ds64 when they do not; without a size (a pipe) RIFF with the
// sizes 0xFFFFFFFF. Tags make a LIST INFO chunk before the data chunk.
std::string WavHeader(std::optional<std::uint64_t> dataBytes, int sampleRate, const SoundTags& tags = {});

class SoundWriter {
 public:
  virtual ~SoundWriter() = default;
  virtual void write(std::span<const std::int16_t> samples) = 0;
  // Completes the stream (header sizes, FLAC end); nothing is written after.
  virtual void finish() = 0;
  std::int64_t frames() const { return frames_; }

 protected:
  std::int64_t frames_ = 0;
};

struct SoundWriterSettings {
  int sampleRate = 48000;
  SoundTags tags;
  std::optional<double> quality;  // lossy formats; unset: the encoder's default
};

// A writer of `type` (any but Midi) on `fd`, which stays open; `name` is
// used in error messages.
std::unique_ptr<SoundWriter> MakeSoundWriter(OutputType type, int fd, const SoundWriterSettings& settings,
                                             std::string name);

}  // namespace melotar
