#pragma once
// The conversion of a world file into a TUN file, as a pure stream: bytes come
// from a ByteSource (readAt is needed only when the minimum line length
// exceeds the in-memory prefix), text goes to a TextSink. A virtual line is any run of
// bytes between two terminators (CR and LF each end one). Lines that begin
// with "#play" and are long enough are music; kept lines close together form
// one song. Memory stays bounded whatever the world holds: a line is kept or
// skipped by its first bytes, and the rest of it is streamed.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/ByteSource.h"

namespace melotar {

class TextSink {
 public:
  virtual ~TextSink() = default;
  // Throws RunTimeError on failure.
  virtual void write(std::string_view text) = 0;
};

// What the progress line shows at the start of each virtual line.
struct ExtractionProgress {
  std::int64_t virtualLine = 0;
  std::uint64_t bytesRead = 0;
  std::int64_t songsFound = 0;
};

class ExtractionObserver {
 public:
  virtual ~ExtractionObserver() = default;
  virtual void lineStarted(const ExtractionProgress& progress) = 0;
};

struct ExtractionSettings {
  std::string title;     // the set name
  std::string dateText;  // MM-DD-YYYY
  std::string timeText;  // HH:MM:SS
  std::int32_t minimumLineLength = 6;
  std::int32_t songLineProximity = 4;
  // "#play" in any case, as the game reads its commands (Super ZZT's editor
  // writes "#PLAY"); tunemine itself matches the lower case exactly.
  bool playInAnyCase = false;
};

// Buffer sizes; tests make them tiny to cross every boundary.
struct ExtractorLimits {
  std::size_t blockBytes = 256 * 1024;
  // A line is judged from its first minimum+6 bytes; up to this many are held
  // in memory, and a longer judgement reads the held part again with readAt.
  std::size_t prefixCapBytes = 64 * 1024;
};

struct ExtractionResult {
  std::int64_t virtualLines = 0;  // lines read
  std::int64_t musicLines = 0;    // lines written as music
  std::int64_t songsFound = 0;
  std::uint64_t bytesRead = 0;
};

inline constexpr std::string_view kPlayCommand = "#play";
inline constexpr int kDefaultMinimumLineLength = 6;
inline constexpr int kSongLineProximity = 4;

// Writes the whole TUN file: header, songs, closing lines.
ExtractionResult ExtractMusic(ByteSource& world, TextSink& tun, const ExtractionSettings& settings,
                              ExtractionObserver* observer = nullptr, const ExtractorLimits& limits = {});

}  // namespace melotar
