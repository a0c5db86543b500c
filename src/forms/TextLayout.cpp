#include "forms/TextLayout.h"

namespace melotar::forms {

namespace {

void wrapParagraph(std::string_view text, int start, int end, int width, std::vector<RowSpan>& rows) {
  if (start == end || width <= 0) {
    rows.push_back({start, 0});
    return;
  }
  int pos = start;
  while (pos < end) {
    if (end - pos <= width) {
      rows.push_back({pos, end - pos});
      return;
    }
    int blank = -1;
    for (int i = pos + width; i > pos; --i) {
      if (text[static_cast<std::size_t>(i)] == ' ') {
        blank = i;
        break;
      }
    }
    if (blank > pos) {
      int rowEnd = blank;
      while (rowEnd > pos && text[static_cast<std::size_t>(rowEnd - 1)] == ' ') --rowEnd;
      rows.push_back({pos, rowEnd - pos});
      pos = blank;
    } else {
      rows.push_back({pos, width});
      pos += width;
    }
    while (pos < end && text[static_cast<std::size_t>(pos)] == ' ') ++pos;
  }
}

}  // namespace

std::vector<RowSpan> layoutRows(std::string_view text, int width) {
  std::vector<RowSpan> rows;
  const int size = static_cast<int>(text.size());
  int start = 0;
  for (int i = 0; i <= size; ++i) {
    if (i == size) {
      wrapParagraph(text, start, i, width, rows);
      break;
    }
    const char c = text[static_cast<std::size_t>(i)];
    if (c == '\r' || c == '\n') {
      wrapParagraph(text, start, i, width, rows);
      if (c == '\r' && i + 1 < size && text[static_cast<std::size_t>(i + 1)] == '\n') ++i;
      start = i + 1;
    }
  }
  return rows;
}

// Access letters stand out in bright white, or yellow on a white caption.
int accentForeground(int foreground) { return foreground % 16 == 15 ? 14 : 15; }

}  // namespace melotar::forms
