#pragma once
// Cell rectangles and colour pairs of the forms engine. Positions are 0-based
// cells: a form's rectangle is on the 80x25 screen, a control's rectangle is
// relative to the client area of its form (or the inside of its frame).
namespace melotar::forms {

struct Rect {
  int top = 0;
  int left = 0;
  int height = 1;
  int width = 1;

  int bottom() const { return top + height; }  // one past the last row
  int right() const { return left + width; }   // one past the last column
  bool contains(int row, int col) const { return row >= top && row < bottom() && col >= left && col < right(); }
  bool operator==(const Rect&) const = default;
};

// A foreground colour 0-15 (16 and above blinks) on a background colour 0-7.
struct ColorPair {
  int foreground = 0;
  int background = 7;
  bool operator==(const ColorPair&) const = default;
};

}  // namespace melotar::forms
