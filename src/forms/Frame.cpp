/*
 * Draws a bordered box with a caption and works out where the controls inside it are placed.
 */
#include "forms/Frame.h"

#include "forms/Painter.h"
#include "forms/TextLayout.h"

namespace melotar::forms {

// Recurses outwards through enclosing frames: one at {2, 3, 8, 20} gives {3, 4, 6, 18}, and its
// top and left then shift by the outer frame's inside.
Rect Frame::insideRect() const {
  Rect inside{rect().top + 1, rect().left + 1, rect().height - 2, rect().width - 2};
  if (container() != nullptr) {
    const Rect outer = container()->insideRect();
    inside.top += outer.top;
    inside.left += outer.left;
  }
  return inside;
}

void Frame::draw(Painter& painter) const {
  const ColorPair colors = this->colors();
  const Rect area{0, 0, rect().height, rect().width};
  painter.fill(area, ' ', colors);
  painter.box(area, LineStyle::Single, colors);
  if (!caption().empty()) {
    painter.caption(0, 1, caption(), colors, accentForeground(colors.foreground), rect().width - 2);
  }
}

}  // namespace melotar::forms
