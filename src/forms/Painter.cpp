/*
 * Draws text, boxes and fills by way of put, the one place that applies the origin, the clip and
 * the colour conversion. The other methods can therefore be given cells partly or wholly outside
 * the clip. Each Painter holds a plain pointer to its screen, which must outlive it.
 */
#include "forms/Painter.h"

#include <algorithm>

#include "forms/AccessKey.h"

namespace melotar::forms {

namespace {

// Rectangles that do not meet give a size of 0, not a negative one: rows 0 to 5 against 8 to 10
// would otherwise be 5 - 8 = -3 high.
Rect intersect(const Rect& a, const Rect& b) {
  const int top = std::max(a.top, b.top);
  const int left = std::max(a.left, b.left);
  const int bottom = std::min(a.bottom(), b.bottom());
  const int right = std::min(a.right(), b.right());
  return Rect{top, left, std::max(0, bottom - top), std::max(0, right - left)};
}

constexpr Rect kWholeScreen{0, 0, TextScreen::kRows, TextScreen::kCols};

}  // namespace

// Cutting the clip to the screen here means put needs no further bounds check before it stores a
// cell.
Painter::Painter(TextScreen& screen, int originRow, int originCol, Rect clip)
    : screen_(&screen), originRow_(originRow), originCol_(originCol), clip_(intersect(clip, kWholeScreen)) {}

Painter::Painter(TextScreen& screen) : Painter(screen, 0, 0, kWholeScreen) {}

Painter Painter::within(const Rect& rect) const {
  const Rect onScreen{originRow_ + rect.top, originCol_ + rect.left, rect.height, rect.width};
  // The new clip lies inside the old one, so nested painters can only narrow the area. An origin
  // at row 5 with rect.top 2 gives row 7.
  return Painter(*screen_, onScreen.top, onScreen.left, intersect(clip_, onScreen));
}

void Painter::put(int row, int col, std::uint8_t ch, ColorPair colors) const {
  const int screenRow = originRow_ + row;
  const int screenCol = originCol_ + col;
  if (!clip_.contains(screenRow, screenCol)) return;
  Cell cell;
  cell.ch = ch;
  cell.blink = colors.foreground >= 16;
  // A foreground from 16 to 31 means blinking: 23 is stored as colour 7 with blink set. The added
  // 16 keeps negative values in range, so -1 becomes 15.
  cell.fg = static_cast<std::uint8_t>((colors.foreground % 16 + 16) % 16);
  cell.bg = static_cast<std::uint8_t>((colors.background % 8 + 8) % 8);
  // setCell counts rows and columns from 1, the painter from 0.
  screen_->setCell(screenRow + 1, screenCol + 1, cell);
}

void Painter::text(int row, int col, std::string_view bytes, ColorPair colors, int maxWidth) const {
  const std::size_t limit = maxWidth < 0 ? bytes.size() : std::min(bytes.size(), static_cast<std::size_t>(maxWidth));
  for (std::size_t i = 0; i < limit; ++i) {
    put(row, col + static_cast<int>(i), static_cast<std::uint8_t>(bytes[i]), colors);
  }
}

void Painter::fill(const Rect& rect, std::uint8_t ch, ColorPair colors) const {
  for (int r = rect.top; r < rect.bottom(); ++r) {
    for (int c = rect.left; c < rect.right(); ++c) put(r, c, ch, colors);
  }
}

void Painter::box(const Rect& rect, LineStyle style, ColorPair colors) const {
  // The four corners need at least two rows and two columns.
  if (rect.height < 2 || rect.width < 2) return;
  const bool dbl = style == LineStyle::Double;
  const std::uint8_t horizontal = dbl ? glyph::kDoubleHorizontal : glyph::kHorizontal;
  const std::uint8_t vertical = dbl ? glyph::kDoubleVertical : glyph::kVertical;
  const int last = rect.bottom() - 1;
  const int right = rect.right() - 1;
  for (int c = rect.left + 1; c < right; ++c) {
    put(rect.top, c, horizontal, colors);
    put(last, c, horizontal, colors);
  }
  for (int r = rect.top + 1; r < last; ++r) {
    put(r, rect.left, vertical, colors);
    put(r, right, vertical, colors);
  }
  put(rect.top, rect.left, dbl ? glyph::kDoubleTopLeft : glyph::kTopLeft, colors);
  put(rect.top, right, dbl ? glyph::kDoubleTopRight : glyph::kTopRight, colors);
  put(last, rect.left, dbl ? glyph::kDoubleBottomLeft : glyph::kBottomLeft, colors);
  put(last, right, dbl ? glyph::kDoubleBottomRight : glyph::kBottomRight, colors);
}

void Painter::caption(int row, int col, std::string_view caption, ColorPair colors, int accentForeground,
                      int maxWidth) const {
  const std::string shown = shownCaption(caption);
  // The accent is matched against positions in the shown text, not in the caption with its marker.
  const int accent = accessPositionOf(caption);
  const int limit =
      maxWidth < 0 ? static_cast<int>(shown.size()) : std::min<int>(maxWidth, static_cast<int>(shown.size()));
  for (int i = 0; i < limit; ++i) {
    ColorPair cellColors = colors;
    if (i == accent) cellColors.foreground = accentForeground;
    put(row, col + i, static_cast<std::uint8_t>(shown[static_cast<std::size_t>(i)]), cellColors);
  }
}

}  // namespace melotar::forms
