#pragma once
// Laying a caption out into rows: CR (or CR LF, or LF) starts a new row
// (unless the text's bytes are all glyphs); a
// row longer than the width wraps at the last blank that fits (blanks at
// the wrap are dropped) or is cut where one word is wider than the width.
#include <string_view>
#include <vector>

namespace melotar::forms {

struct RowSpan {
  int start = 0;  // offset in the laid-out text
  int length = 0;
};

// Whether CR and LF start rows, or are glyphs like any other byte (text
// that holds a name or data, where byte 13 is the note glyph).
enum class RowBreaks { AtLineEnds, WrapOnly };

// At most `maxRows` rows: the text after them is never looked at, so a huge
// caption costs what its label shows.
std::vector<RowSpan> layoutRows(std::string_view text, int width, int maxRows = -1,
                                RowBreaks breaks = RowBreaks::AtLineEnds);

// The colours an access letter is drawn in on top of `foreground`.
int accentForeground(int foreground);

}  // namespace melotar::forms
