/*
 * Keeps a scrolled list's selection and its first shown row consistent while program calls, keys
 * and the mouse change them, and draws the rows in view. Selecting goes through selectSilently,
 * which also scrolls; the callers then refresh and run click() last, so a handler meets the new
 * selection already in place. The scroll bar moves the view alone, so the selected entry may lie
 * outside the shown rows until the next selection scrolls back to it.
 */
#include "forms/ListControl.h"

#include <algorithm>

#include "common/RunTimeError.h"
#include "forms/Painter.h"
#include "terminal/Keys.h"

namespace melotar::forms {

const std::string& ListControl::list(int i) const {
  if (i < 0 || i >= listCount()) {
    throw RunTimeError(kInvalidPropertyValue, name() + ".List(" + std::to_string(i) + ")");
  }
  return entries_[static_cast<std::size_t>(i)];
}

void ListControl::setSelectedIndex(int i) {
  if (i < -1 || i >= listCount()) {
    throw RunTimeError(kInvalidPropertyValue, name() + ".ListIndex = " + std::to_string(i));
  }
  selectSilently(i);
  refresh();
  if (i >= 0) click();
}

void ListControl::setTopIndex(int i) {
  // The last position still fills the box: 10 entries in 4 rows allow 0 to 6. The inner max keeps
  // the upper bound at 0 for short lists, since std::clamp needs low <= high.
  top_ = std::clamp(i, 0, std::max(0, listCount() - visibleRows()));
  refresh();
}

std::string ListControl::text() const {
  if (selected_ < 0 || selected_ >= listCount()) return {};
  return entries_[static_cast<std::size_t>(selected_)];
}

// The border costs two rows from height 3 up; lower lists go without one. Height 5 shows 3 rows,
// height 2 shows 2, height 0 still counts as 1.
int ListControl::visibleRows() const { return std::max(1, rect().height >= 3 ? rect().height - 2 : rect().height); }

void ListControl::setEntries(std::vector<std::string> entries, int selected) {
  entries_ = std::move(entries);
  // A selection outside the new entries becomes -1 here instead of throwing.
  selected_ = (selected >= 0 && selected < listCount()) ? selected : -1;
  top_ = 0;
  scrollIntoView();
  refresh();
}

void ListControl::moveSelection(int i) {
  if (entries_.empty()) return;
  // Clamping lets the key handling pass overshooting indexes: Up on entry 0 asks for -1, gets 0
  // and stops below without a click.
  i = std::clamp(i, 0, listCount() - 1);
  if (i == selected_) return;
  selectSilently(i);
  refresh();
  click();
}

void ListControl::rectChanged() {
  top_ = 0;
  scrollIntoView();
}

void ListControl::scrollIntoView() {
  const int rows = visibleRows();
  // Scrolls no further than needed: from top 0 with 4 rows, selecting entry 6 gives top 3.
  if (selected_ >= 0) {
    if (selected_ < top_) top_ = selected_;
    if (selected_ >= top_ + rows) top_ = selected_ - rows + 1;
  }
  // Also pulls the view back when the list has become shorter than the old position.
  top_ = std::clamp(top_, 0, std::max(0, listCount() - rows));
}

// Entries inside a single border; the selected one in reversed colours; a
// scroll bar on the right border when the entries do not all fit.
void ListControl::draw(Painter& painter) const {
  const ColorPair colors = this->colors();
  // A background has no blink or bright half, so foreground 30 (blinking 14) becomes background 6.
  const ColorPair selectedColors{colors.background, colors.foreground % 16 % 8};
  const Rect area{0, 0, rect().height, rect().width};
  painter.fill(area, ' ', colors);
  const bool bordered = rect().height >= 3;
  if (bordered) painter.box(area, hasFocus() ? LineStyle::Double : LineStyle::Single, colors);
  const int inset = bordered ? 1 : 0;
  const int rows = visibleRows();
  const int width = std::max(0, rect().width - 2 * inset);
  for (int row = 0; row < rows; ++row) {
    const int i = top_ + row;
    if (i >= listCount()) break;
    const ColorPair rowColors = i == selected_ ? selectedColors : colors;
    painter.fill({inset + row, inset, 1, width}, ' ', rowColors);
    painter.text(inset + row, inset, displayText(i), rowColors, width);
  }
  if (bordered && listCount() > rows && rect().height >= 4) {
    const int col = rect().width - 1;
    const int trackTop = 2;
    const int trackRows = rect().height - 4;
    painter.put(1, col, glyph::kArrowUp, colors);
    painter.put(rect().height - 2, col, glyph::kArrowDown, colors);
    for (int r = 0; r < trackRows; ++r) painter.put(trackTop + r, col, glyph::kShadeLight, colors);
    if (trackRows > 0) {
      const int maxTop = std::max(1, listCount() - rows);
      // Scales the position to the track so that the last top lands on its last cell: 10 entries,
      // 6 rows and a 4-cell track give 2 * 3 / 4 = 1 for top 2, and 3 for top 4.
      const int thumb = trackRows == 1 ? 0 : top_ * (trackRows - 1) / maxTop;
      painter.put(trackTop + thumb, col, glyph::kBlockFull, colors);
    }
  }
}

bool ListControl::handleKey(const std::string& key) {
  const int rows = visibleRows();
  const int current = selected_;
  if (key == keys::kUp) {
    moveSelection(current < 0 ? 0 : current - 1);
  } else if (key == keys::kDown) {
    moveSelection(current + 1);
  } else if (key == keys::kPgUp) {
    moveSelection(current - rows);
  } else if (key == keys::kPgDn) {
    // With nothing selected, the first page down goes to the last row of the first page.
    moveSelection(current < 0 ? rows - 1 : current + rows);
  } else if (key == keys::kHome) {
    moveSelection(0);
  } else if (key == keys::kEnd) {
    moveSelection(listCount() - 1);
  } else if (key == keys::kEnter) {
    if (selected_ >= 0) activateSelected();
  } else if (key == keys::kSpace) {
    if (selected_ < 0) {
      moveSelection(0);
    } else {
      click();
    }
  } else {
    return false;
  }
  return true;
}

void ListControl::handleMouse(int row, int col, bool doubleClick) {
  const bool bordered = rect().height >= 3;
  const int inset = bordered ? 1 : 0;
  const int rows = visibleRows();
  if (bordered && col == rect().width - 1 && listCount() > rows) {
    if (row <= 1) {
      setTopIndex(top_ - 1);
    } else if (row >= rect().height - 2) {
      setTopIndex(top_ + 1);
    } else {
      // The half of the box clicked decides the direction, not the thumb: at height 8, rows 2 and
      // 3 page up, 4 and 5 page down.
      setTopIndex(row < rect().height / 2 ? top_ - rows : top_ + rows);
    }
    return;
  }
  if (row < inset || row >= inset + rows) return;
  const int i = top_ + row - inset;
  if (i >= listCount()) return;
  // A double click selects first (as the click before it would have).
  if (!doubleClick || i != selected_) {
    selectSilently(i);
    refresh();
    click();
  }
  if (doubleClick) activateSelected();
}

}  // namespace melotar::forms
