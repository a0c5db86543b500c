#include "forms/CommandButton.h"

#include <algorithm>

#include "forms/AccessKey.h"
#include "forms/Painter.h"
#include "forms/TextLayout.h"
#include "terminal/Keys.h"

namespace melotar::forms {

// Three rows or more: a box, single line, double while the button has the
// focus. Fewer rows: the caption between angle brackets.
void CommandButton::draw(Painter& painter) const {
  const ColorPair colors = this->colors();
  const Rect area{0, 0, rect().height, rect().width};
  painter.fill(area, ' ', colors);
  const int shownWidth = static_cast<int>(shownCaption(caption()).size());
  const int accent = accentForeground(colors.foreground);
  if (rect().height >= 3) {
    painter.box(area, hasFocus() ? LineStyle::Double : LineStyle::Single, colors);
    const int inner = rect().width - 2;
    const int col = 1 + std::max(0, (inner - shownWidth) / 2);
    painter.caption(rect().height / 2, col, caption(), colors, accent, inner);
  } else {
    const int inner = std::max(0, rect().width - 2);
    painter.put(0, 0, hasFocus() ? '[' : '<', colors);
    painter.put(0, rect().width - 1, hasFocus() ? ']' : '>', colors);
    painter.caption(0, 1 + std::max(0, (inner - shownWidth) / 2), caption(), colors, accent, inner);
  }
}

bool CommandButton::handleKey(const std::string& key) {
  if (key == keys::kEnter || key == keys::kSpace) {
    click();
    return true;
  }
  return false;
}

void CommandButton::handleMouse(int /*row*/, int /*col*/, bool /*doubleClick*/) { click(); }

}  // namespace melotar::forms
