/*
 * Holds the behaviour that controls share: changes to caption, place or colours end in a redraw by
 * the form. The form alone knows which control has the focus, so focus questions and moves are
 * passed on to it.
 */
#include "forms/Control.h"

#include "forms/AccessKey.h"
#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/Frame.h"

namespace melotar::forms {

Control::Control(Form& form, std::string name, int index) : form_(form), name_(std::move(name)), index_(index) {}

Control::~Control() = default;

// An unchanged caption is on screen already: no redraw.
void Control::setCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  refresh();
}

void Control::setRect(const Rect& rect) {
  rect_ = rect;
  // Runs before the redraw, so a derived control can adapt to the new size before it is drawn.
  rectChanged();
  refresh();
}

ColorPair Control::colors() const { return colors_.value_or(form_.colors()); }

void Control::setColors(ColorPair colors) {
  colors_ = colors;
  refresh();
}

bool Control::canFocus() const {
  if (!takesFocus() || !visible_ || !enabled_) return false;
  // Frames can nest, so the walk goes outward through all of them; one hidden frame is enough to
  // refuse the focus.
  for (const Frame* frame = container_; frame != nullptr; frame = frame->container()) {
    if (!frame->visible()) return false;
  }
  return true;
}

bool Control::hasFocus() const { return form_.focused() == this; }

void Control::setFocus() { form_.setFocus(this); }

void Control::click() { fire(onClick); }

void Control::doubleClick() { fire(onDoubleClick); }

char Control::accessLetter() const { return accessLetterOf(caption()); }

// Adds the offsets of client area, frame interior and control: tops of 2, 5 and 3 give screen row
// 10.
Rect Control::screenRect() const {
  const Rect client = form_.clientRect();
  Rect onScreen{client.top + rect_.top, client.left + rect_.left, rect_.height, rect_.width};
  if (container_ != nullptr) {
    const Rect inside = container_->insideRect();
    onScreen.top += inside.top;
    onScreen.left += inside.left;
  }
  return onScreen;
}

void Control::refresh() const { form_.refresh(); }

void Control::fire(const Handler& handler) {
  if (handler) handler();
}

}  // namespace melotar::forms
