#pragma once
// A line of a collection read in pieces and kept only as far as the player's
// library looks at it: its first bytes, its length, and for each marker asked
// about whether the line holds it and the text after its first occurrence.
// So a header or marker line of any length is recognised as the whole line
// would be, in memory that does not grow with it.
//
// A line that lies whole in a read buffer is scanned where it lies instead
// (scanInPlace): nothing is copied or allocated, which is what lets the passes
// over a collection of millions of short lines run at the speed of the file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace melotar {

class ScannedLine {
 public:
  // The most markers one line is asked about.
  static constexpr std::size_t kMostMarkers = 10;

  // `markers` (at most kMostMarkers) are the ones holds() and wordAfter() can
  // answer for; at most `keptBytes` of the line's start and of the text after
  // each marker are kept.
  ScannedLine(std::initializer_list<std::string_view> markers, std::size_t keptBytes);

  // Forgets the line so that the next one can be scanned with the same
  // markers: pieces added from here on make a new line.
  void restart();
  // Scans the whole line `line` where it lies, with the markers of this
  // object: the text must stay unchanged as long as this object is asked,
  // or until keepOwnCopy().
  void scanInPlace(std::string_view line);

  // The next piece of the line, in order.
  void add(std::string_view piece);

  // Copies what is kept of a line scanned in place, so that it no longer
  // depends on the text it was scanned in.
  void keepOwnCopy();

  // Whether the line holds `marker` (one of those given).
  bool holds(std::string_view marker) const;
  // Whether it holds any of them (most lines, music, hold none).
  bool holdsAny() const { return foundCount_ > 0; }
  // The word after the first occurrence of `marker`, as SongLibrary::WordAfter
  // gives it on the whole line, cut at the kept bytes; "" when absent.
  std::string wordAfter(std::string_view marker) const;
  // The line from byte `count` on (its first `count` bytes dropped), as far
  // as it was kept.
  std::string_view withoutFirst(std::size_t count) const;

  // The line's first bytes, at most the kept length.
  std::string_view head() const;
  // The length of the whole line.
  std::int64_t lengthBytes() const { return lengthBytes_; }
  // Whether the line was longer than what was kept of it.
  bool cut() const { return lengthBytes_ > static_cast<std::int64_t>(head().size()); }

 private:
  struct Marker {
    std::string_view text;
    bool found = false;
    std::size_t afterAt = 0;  // in place: where the text after its first occurrence starts
  };
  // What is kept of a line read in pieces (or copied from where it lay).
  struct Kept {
    std::string head;
    std::string tail;                               // the last bytes read, too few to hold a marker whole
    std::array<std::string, kMostMarkers> after{};  // what follows each marker's first occurrence
  };
  const Marker* find(std::string_view marker) const;
  std::string_view afterText(std::size_t markerIndex) const;

  std::array<Marker, kMostMarkers> markers_{};
  std::size_t markerCount_ = 0;
  std::size_t foundCount_ = 0;
  std::size_t keptBytes_;
  std::size_t longestMarker_ = 1;
  bool firstBytesShared_ = true;  // every marker begins with firstByte_
  char firstByte_ = 0;
  std::string_view whole_;      // in place: the whole line
  std::unique_ptr<Kept> kept_;  // read in pieces: made with the first piece
  std::int64_t lengthBytes_ = 0;
};

}  // namespace melotar
