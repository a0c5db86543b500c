#pragma once
// The line ends of text files, one rule for every reader of collections: a
// line ends at CR LF, at LF alone or at CR alone. (tunemine's virtual lines
// differ on purpose: there CR and LF each end a line, so CR LF ends two.)
#include <algorithm>

namespace melotar {

inline constexpr char kCarriageReturn = '\r';
inline constexpr char kLineFeed = '\n';

inline constexpr bool IsLineEndByte(char c) { return c == kCarriageReturn || c == kLineFeed; }

// The first line end byte in [begin, end), or end.
inline const char* FindLineEnd(const char* begin, const char* end) { return std::find_if(begin, end, IsLineEndByte); }

// Whether `next`, the byte after the line end byte `ending`, belongs to the
// same line end (the LF of a CR LF).
inline constexpr bool ContinuesLineEnd(char ending, char next) {
  return ending == kCarriageReturn && next == kLineFeed;
}

}  // namespace melotar
