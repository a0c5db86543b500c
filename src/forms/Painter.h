#pragma once
// Drawing into a TextScreen for the forms engine: 0-based cells relative to
// an origin, clipped to a rectangle of the screen.
#include <cstdint>
#include <string_view>

#include "forms/Geometry.h"
#include "terminal/TextScreen.h"

namespace melotar::forms {

enum class LineStyle { Single, Double };

class Painter {
 public:
  // Origin and clip in 0-based screen cells.
  Painter(TextScreen& screen, int originRow, int originCol, Rect clip);
  explicit Painter(TextScreen& screen);

  // A painter whose origin moves by (row, col) and whose clip also keeps
  // inside `rect` (relative to this painter's origin).
  Painter within(const Rect& rect) const;

  void put(int row, int col, std::uint8_t ch, ColorPair colors) const;
  // Writes bytes in one row, at most maxWidth cells (all when negative).
  void text(int row, int col, std::string_view bytes, ColorPair colors, int maxWidth = -1) const;
  void fill(const Rect& rect, std::uint8_t ch, ColorPair colors) const;
  void box(const Rect& rect, LineStyle style, ColorPair colors) const;
  // A caption with its "&x" access marker: x drawn in `accent`.
  void caption(int row, int col, std::string_view caption, ColorPair colors, int accentForeground,
               int maxWidth = -1) const;

  TextScreen& screen() const { return *screen_; }

 private:
  TextScreen* screen_;
  int originRow_;
  int originCol_;
  Rect clip_;
};

// CP437 line-drawing and marker bytes used by the engine.
namespace glyph {
inline constexpr std::uint8_t kHorizontal = 196, kVertical = 179;
inline constexpr std::uint8_t kTopLeft = 218, kTopRight = 191, kBottomLeft = 192, kBottomRight = 217;
inline constexpr std::uint8_t kDoubleHorizontal = 205, kDoubleVertical = 186;
inline constexpr std::uint8_t kDoubleTopLeft = 201, kDoubleTopRight = 187;
inline constexpr std::uint8_t kDoubleBottomLeft = 200, kDoubleBottomRight = 188;
inline constexpr std::uint8_t kTeeLeft = 195, kTeeRight = 180;  // separator ends
inline constexpr std::uint8_t kArrowUp = 24, kArrowDown = 25, kTriangleDown = 31;
inline constexpr std::uint8_t kShadeLight = 176, kBlockFull = 219;
}  // namespace glyph

}  // namespace melotar::forms
