#include "forms/TextLayout.h"

#include <algorithm>
#include <limits>

#include "common/LineEnds.h"

namespace melotar::forms {

namespace {

// The offset after the line end at `at` (CR LF counts as one).
std::size_t afterLineEnd(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && ContinuesLineEnd(text[at], text[at + 1]) ? at + 2 : at + 1;
}

}  // namespace

std::vector<RowSpan> layoutRows(std::string_view text, int width, int maxRows, RowBreaks breaks) {
  const auto endsRow = [breaks](char c) { return breaks == RowBreaks::AtLineEnds && IsLineEndByte(c); };
  std::vector<RowSpan> rows;
  const std::size_t rowLimit =
      maxRows < 0 ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(maxRows);
  const std::size_t size = text.size();
  // Each step looks at most one row's width ahead, never for the end of the
  // paragraph, so the text after the last row kept is never read.
  const std::size_t lookAhead = width > 0 ? static_cast<std::size_t>(width) : size;
  std::size_t pos = 0;
  bool paragraphStart = true;  // an empty paragraph still makes one row
  while (rows.size() < rowLimit) {
    const std::size_t window = std::min(size, pos + lookAhead + 1);
    std::size_t lineEnd = pos;
    while (lineEnd < window && !endsRow(text[lineEnd])) ++lineEnd;
    if (lineEnd < window || size - pos <= lookAhead) {
      // The rest of the paragraph fits on this row (a row of no width holds
      // nothing).
      const int length = width > 0 ? static_cast<int>(lineEnd - pos) : 0;
      if (paragraphStart || lineEnd > pos) rows.push_back({static_cast<int>(pos), length});
      if (lineEnd == size) break;
      pos = afterLineEnd(text, lineEnd);
      paragraphStart = true;
      continue;
    }
    // Wrap at the last blank that fits, or cut a word wider than the row.
    std::size_t blank = pos + lookAhead;
    while (blank > pos && text[blank] != ' ') --blank;
    if (blank > pos) {
      std::size_t rowEnd = blank;
      while (rowEnd > pos && text[rowEnd - 1] == ' ') --rowEnd;
      rows.push_back({static_cast<int>(pos), static_cast<int>(rowEnd - pos)});
      pos = blank;
    } else {
      rows.push_back({static_cast<int>(pos), width});
      pos += lookAhead;
    }
    while (pos < size && text[pos] == ' ') ++pos;
    paragraphStart = false;
    if (pos == size) break;
  }
  return rows;
}

// Access letters stand out in bright white, or yellow on a white caption.
int accentForeground(int foreground) { return foreground % 16 == 15 ? 14 : 15; }

}  // namespace melotar::forms
