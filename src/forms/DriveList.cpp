/*
 * Draws a one-row field with a drop-down and turns keys and clicks into opening, closing or
 * choosing. It all hangs on dropped_: while that is set, overlayRect reports cells, which the form
 * uses to draw the list over other controls and to route clicks to it. Choosing ends in setDrive,
 * which redraws before it fires the change.
 */
#include "forms/DriveList.h"

#include <algorithm>

#include "common/RunTimeError.h"
#include "forms/Painter.h"
#include "terminal/Keys.h"

namespace melotar::forms {

namespace {
constexpr int kDeviceUnavailable = 68;
// The drop-down: a bordered list of the drives right below the field.
constexpr int kDropDownRows = 3;
}  // namespace

DriveList::DriveList(Form& form, std::string name, int index) : Control(form, std::move(name), index) {}

// The test comes before any write, so a refused drive leaves the field as it was and fires
// nothing. Setting the drive already shown still fires onChange.
void DriveList::setDrive(const std::string& drive) {
  if (drive != kRootDrive) throw RunTimeError(kDeviceUnavailable, drive);
  drive_ = drive;
  refresh();
  fire(onChange);
}

// The field: the drive, then a down arrow in the last column; reversed
// while focused.
void DriveList::draw(Painter& painter) const {
  const ColorPair colors = this->colors();
  const ColorPair field = hasFocus() ? ColorPair{colors.background, colors.foreground % 8} : colors;
  const int width = rect().width;
  painter.fill({0, 0, 1, width}, ' ', field);
  painter.text(0, 0, drive_, field, std::max(0, width - 1));
  painter.put(0, width - 1, glyph::kArrowDown, colors);
}

std::optional<Rect> DriveList::overlayRect() const {
  if (!dropped_) return std::nullopt;
  return Rect{1, 0, kDropDownRows, rect().width};
}

void DriveList::drawOverlay(Painter& painter) const {
  if (!dropped_) return;
  const ColorPair colors = this->colors();
  const Rect area = *overlayRect();
  painter.fill(area, ' ', colors);
  painter.box(area, LineStyle::Single, colors);
  const ColorPair selected{colors.background, colors.foreground % 8};
  painter.fill({area.top + 1, 1, 1, area.width - 2}, ' ', selected);
  painter.text(area.top + 1, 1, kRootDrive, selected, area.width - 2);
}

// Closes first, so a change handler already finds droppedDown() false.
void DriveList::choose() {
  dropped_ = false;
  setDrive(kRootDrive);
}

bool DriveList::handleKey(const std::string& key) {
  if (!dropped_) {
    if (key == keys::kEnter || key == keys::kSpace || key == keys::kDown) {
      dropped_ = true;
      refresh();
      return true;
    }
    return false;
  }
  if (key == keys::kEnter || key == keys::kSpace) {
    choose();
  } else if (key == keys::kEsc || key == keys::kTab || key == keys::kShiftTab) {
    dropped_ = false;
    refresh();
    // Esc counts as used, which keeps the form from pressing its cancel button as well.
    return key == keys::kEsc;
  }
  return true;  // the one drive stays highlighted whatever the arrows do
}

void DriveList::handleMouse(int row, int /*col*/, bool /*doubleClick*/) {
  if (row == 0) {
    dropped_ = !dropped_;
    refresh();
  } else if (dropped_ && row == 2) {
    // The list covers rows 1 to 3 below the field; 1 and 3 are its border, so only row 2 holds a
    // drive.
    choose();
  }
}

void DriveList::focusLost() {
  if (!dropped_) return;
  dropped_ = false;
  refresh();
}

}  // namespace melotar::forms
