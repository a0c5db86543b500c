#pragma once
// A line of a collection read in pieces and kept only as far as the player's
// library looks at it: its first bytes, its length, and for each marker asked
// about whether the line holds it and the text after its first occurrence.
// So a header or marker line of any length is recognised as the whole line
// would be, in memory that does not grow with it.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace melotar {

class ScannedLine {
 public:
  // `markers` are the ones holds() and wordAfter() can answer for; at most
  // `keptBytes` of the line's start and of the text after each marker are kept.
  ScannedLine(std::initializer_list<std::string_view> markers, std::size_t keptBytes);

  // The next piece of the line, in order.
  void add(std::string_view piece);

  // Whether the line holds `marker` (one of those given).
  bool holds(std::string_view marker) const;
  // The word after the first occurrence of `marker`, as SongLibrary::WordAfter
  // gives it on the whole line, cut at the kept bytes; "" when absent.
  std::string wordAfter(std::string_view marker) const;
  // The line from byte `count` on (its first `count` bytes dropped), as far
  // as it was kept.
  std::string_view withoutFirst(std::size_t count) const;

  // The line's first bytes, at most the kept length.
  const std::string& head() const { return head_; }
  // The length of the whole line.
  std::int64_t lengthBytes() const { return lengthBytes_; }
  // Whether the line was longer than what was kept of it.
  bool cut() const { return lengthBytes_ > static_cast<std::int64_t>(head_.size()); }

 private:
  struct Marker {
    std::string_view text;
    bool found = false;
    std::string after;  // what follows its first occurrence, at most keptBytes
  };
  const Marker* find(std::string_view marker) const;

  std::vector<Marker> markers_;
  std::size_t keptBytes_;
  std::size_t longestMarker_ = 1;
  std::string head_;
  std::string tail_;  // the last bytes read, too few to hold a marker whole
  std::int64_t lengthBytes_ = 0;
};

}  // namespace melotar
