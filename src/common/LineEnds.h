#pragma once
// The line ends of text files, one rule for every reader of collections: a
// line ends at CR LF, at LF alone or at CR alone. (tunemine's virtual lines
// differ on purpose: there CR and LF each end a line, so CR LF ends two.)
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace melotar {

inline constexpr char kCarriageReturn = '\r';
inline constexpr char kLineFeed = '\n';

inline constexpr bool IsLineEndByte(char c) { return c == kCarriageReturn || c == kLineFeed; }

// The first line end byte in [begin, end), or end.
inline const char* FindLineEnd(const char* begin, const char* end) {
  const char* at = begin;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time: (x - 1) & ~x & 0x80 marks each byte x that is 0
    // (and may mark bytes above a marked one, never below), so the lowest
    // mark of word ^ CR or word ^ LF is the first line end byte.
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    for (; end - at >= 8; at += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, at, sizeof word);
      const std::uint64_t cr = word ^ (kOnes * static_cast<unsigned char>(kCarriageReturn));
      const std::uint64_t lf = word ^ (kOnes * static_cast<unsigned char>(kLineFeed));
      const std::uint64_t marks = (((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf)) & kHighBits;
      if (marks != 0) return at + std::countr_zero(marks) / 8;
    }
  }
  return std::find_if(at, end, IsLineEndByte);
}

// Whether `next`, the byte after the line end byte `ending`, belongs to the
// same line end (the LF of a CR LF).
inline constexpr bool ContinuesLineEnd(char ending, char next) {
  return ending == kCarriageReturn && next == kLineFeed;
}

}  // namespace melotar
