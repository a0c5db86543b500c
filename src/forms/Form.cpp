/*
 * Keeps a form's controls, focus and menu bar, routes keys and clicks to them, and paints the
 * whole in layers. Input is offered in a fixed order, an active menu first, and stops at the first
 * taker. Focus changes made while the form is in use go through setFocus, which tells the old
 * control that it lost the focus. Hit testing searches the layers from the top down, so it has to
 * stay in step with the order in draw. Changes of state end in refresh, which reaches the
 * application only while the form is visible.
 */
#include "forms/Form.h"

#include <algorithm>
#include <cctype>

#include "common/AsciiText.h"
#include "forms/AccessKey.h"
#include "forms/Application.h"
#include "forms/Label.h"
#include "forms/Painter.h"
#include "forms/TextLayout.h"
#include "terminal/Keys.h"

namespace melotar::forms {

namespace {

// The old foreground is cut to 0-7 for use as a background: {14, 1} becomes {1, 6}.
ColorPair reversed(ColorPair colors) { return {colors.background, colors.foreground % 8}; }

// The solid title bar of the tool-window styles.
constexpr ColorPair kToolBarActive{15, 1};
constexpr ColorPair kToolBarInactive{7, 0};

bool isToolWindow(int style) { return style == kBorderFixedToolWindow || style == kBorderSizableToolWindow; }

}  // namespace

Form::Form(Application& app, std::string name) : app_(app), name_(std::move(name)) {}

Form::~Form() = default;

void Form::setCaption(std::string caption) {
  caption_ = std::move(caption);
  refresh();
}

void Form::setRect(const Rect& rect) {
  rect_ = rect;
  refresh();
}

void Form::setBorderStyle(int style) {
  borderStyle_ = style;
  refresh();
}

void Form::setMinButton(bool shown) {
  minButton_ = shown;
  refresh();
}

void Form::setMinimized(bool minimized) {
  minimized_ = minimized;
  refresh();
}

void Form::setColors(ColorPair colors) {
  colors_ = colors;
  refresh();
}

// The border takes one cell on each side and a filled menu bar one more row. A bordered form {0,
// 0, 25, 80} has the client area {1, 1, 23, 78}, or {2, 1, 22, 78} with menus. Forms too small for
// this get a size of 0, not a negative one.
Rect Form::clientRect() const {
  Rect client = rect_;
  if (borderStyle_ != kBorderNone) client = {rect_.top + 1, rect_.left + 1, rect_.height - 2, rect_.width - 2};
  if (hasMenuBar()) {
    ++client.top;
    --client.height;
  }
  client.height = std::max(0, client.height);
  client.width = std::max(0, client.width);
  return client;
}

// Created on first request. An empty bar takes no row, since hasMenuBar also asks for at least one
// menu.
MenuBar& Form::menuBar() {
  if (!menuBar_) menuBar_ = std::make_unique<MenuBar>(*this);
  return *menuBar_;
}

bool Form::hasMenuBar() const { return menuBar_ && !menuBar_->menus().empty(); }

// Takes ownership. The place in controls_ is the creation order: it settles ties in the focus
// order, which default button or access letter wins, and which of two overlapping controls lies on
// top.
void Form::adopt(std::unique_ptr<Control> control, Rect rect, Frame* frame) {
  control->setContainer(frame);
  control->setRect(rect);
  controls_.push_back(std::move(control));
  refresh();
}

Control* Form::findControl(std::string_view name, int index) const {
  for (const auto& control : controls_) {
    if (control->index() == index && equalIgnoringAsciiCase(control->name(), name)) return control.get();
  }
  return nullptr;
}

// loaded_ is set before any handler runs, so an onLoad that calls show() does not load twice. On
// the first show visible_ is still false during onLoad, so changes to the form there cause no
// redraw. formShown is called even when the form was already visible.
void Form::show() {
  if (!loaded_) {
    loaded_ = true;
    // Loading starts the timers and has the directory and file lists read
    // their directory now, not when the program built the form.
    for (const auto& control : controls_) control->formLoaded();
    if (onLoad) onLoad();
  }
  if (!visible_) {
    visible_ = true;
    ensureFocus();
  }
  app_.formShown(*this);
}

// Returns only once runModal does; modal_ is still unset while show() runs onLoad.
void Form::showModal() {
  show();
  modal_ = true;
  app_.runModal(*this);
  modal_ = false;
}

// focused_ is kept, so the next show() returns to the same control if that can still take the
// focus.
void Form::hide() {
  if (!visible_) return;
  visible_ = false;
  if (menuBar_) menuBar_->close();
  app_.formHidden(*this);
}

// nullptr takes the focus away from every control. focused_ changes before focusLost runs, so a
// redraw started there, such as a drop-down closing, already shows the new focus.
void Form::setFocus(Control* control) {
  if (control != nullptr && !control->canFocus()) return;
  if (control == focused_) return;
  Control* old = focused_;
  focused_ = control;
  if (old != nullptr) old->focusLost();
  refresh();
}

// Built afresh on each call, so changes to tabIndex or visibility count at once. Controls A, B, C
// with tab indexes 2, 0, 0 come out as B, C, A.
std::vector<Control*> Form::focusOrder() const {
  std::vector<Control*> order;
  for (const auto& control : controls_) {
    if (control->hasArea() && control->canFocus()) order.push_back(control.get());
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const Control* a, const Control* b) { return a->tabIndex() < b->tabIndex(); });
  return order;
}

void Form::moveFocus(bool forward) {
  const auto order = focusOrder();
  if (order.empty()) {
    setFocus(nullptr);
    return;
  }
  const int count = static_cast<int>(order.size());
  const auto at = std::find(order.begin(), order.end(), focused_);
  // Used when the focused control is not in the order: Tab then starts at the first control,
  // Shift+Tab at the last.
  int next = forward ? 0 : count - 1;
  if (at != order.end()) {
    const int here = static_cast<int>(at - order.begin());
    // The added count keeps the remainder from going negative: with 3 controls, going back from 0
    // gives -1 % 3 = -1, then 2, the last one.
    next = ((here + (forward ? 1 : -1)) % count + count) % count;
  }
  setFocus(order[static_cast<std::size_t>(next)]);
}

// Writes focused_ directly, without focusLost or a redraw; show() hands the form to the
// application right after.
void Form::ensureFocus() {
  if (focused_ != nullptr && focused_->canFocus()) return;
  const auto order = focusOrder();
  focused_ = order.empty() ? nullptr : order.front();
}

// The order is sorted, so the first larger index is the nearest. From a label at 4 with controls
// at 2, 5 and 9 the focus goes to 5; from a label at 9 it wraps round to 2.
void Form::moveFocusPast(const Control& control) {
  const auto order = focusOrder();
  if (order.empty()) return;
  for (Control* candidate : order) {
    if (candidate->tabIndex() > control.tabIndex()) {
      setFocus(candidate);
      return;
    }
  }
  setFocus(order.front());
}

Control* Form::buttonWhere(bool cancel) const {
  for (const auto& control : controls_) {
    if (!(cancel ? control->pressedByEsc() : control->pressedByEnter())) continue;
    if (controlShown(*control) && control->enabled()) return control.get();
  }
  return nullptr;
}

// The letter must be upper case, as accessLetter gives it. The first shown and enabled match in
// creation order ends the search, and true means a match was found, even if the focus stayed put.
bool Form::pressAccessLetter(char letter) {
  for (const auto& owned : controls_) {
    Control* control = owned.get();
    if (!control->hasArea() || !controlShown(*control) || !control->enabled()) continue;
    if (control->accessLetter() != letter) continue;
    switch (control->accessLetterAction()) {
      case Control::AccessLetterAction::Press:
        // Moving the focus first lets the old control finish its focusLost before the click
        // handler runs.
        setFocus(control);
        control->click();
        return true;
      case Control::AccessLetterAction::FocusInside:
        for (Control* candidate : focusOrder()) {
          // Only controls directly in this frame count. If none can take the focus, it moves on
          // past the frame as for a label.
          if (candidate->container() == control) {
            setFocus(candidate);
            return true;
          }
        }
        break;
      case Control::AccessLetterAction::FocusNext: break;
    }
    moveFocusPast(*control);
    return true;
  }
  return false;
}

void Form::handleKey(const std::string& key) {
  // An active menu gets every key, so Tab, Esc or Alt+letter do not reach the controls beneath it.
  if (menuBar_ && menuBar_->active()) {
    menuBar_->handleKey(key);
    return;
  }
  if (key == keys::kF10) {
    if (hasMenuBar()) menuBar_->open(0, false);
    return;
  }
  // Menus win over controls that share a letter, and the focused control does not see the key
  // either way.
  if (const auto letter = keys::altLetter(key)) {
    if (hasMenuBar() && menuBar_->openByLetter(*letter)) return;
    pressAccessLetter(*letter);
    return;
  }
  if (key == keys::kTab || key == keys::kShiftTab) {
    moveFocus(key == keys::kTab);
    return;
  }
  Control* control = focused_;
  // The focused control comes before the default and cancel buttons: Enter on a focused button
  // clicks that one, and Esc in an open drop-down only closes it.
  if (control != nullptr && control->handleKey(key)) return;
  if (onOtherKey && onOtherKey(key)) return;
  if (key == keys::kEnter || key == keys::kEsc) {
    if (Control* button = buttonWhere(key == keys::kEsc)) button->click();
    return;
  }
  // On a button a plain letter works as its access letter, as on DOS.
  const bool letter = key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]));
  // Also with no focus at all, as no control could want the letter as text.
  if (letter && (control == nullptr || control->accessLetterAction() == Control::AccessLetterAction::Press)) {
    pressAccessLetter(asciiUpper(key[0]));
  }
}

// A control counts as shown only if every frame around it is visible too. Enabled is left to the
// callers.
bool Form::controlShown(const Control& control) const {
  if (!control.visible()) return false;
  for (const Frame* frame = control.container(); frame != nullptr; frame = frame->container()) {
    if (!frame->visible()) return false;
  }
  return true;
}

// The reverse of the drawing order: other controls before frames, and the latest first, so the
// click goes to what is seen on top. Trying frames first would hide the controls inside them.
Control* Form::controlAt(int row, int col) const {
  const Rect client = clientRect();
  if (!client.contains(row, col)) return nullptr;
  for (int pass = 0; pass < 2; ++pass) {
    const bool frames = pass == 1;
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
      const Control& control = **it;
      if (control.holdsControls() != frames) continue;
      if (!control.hasArea() || !controlShown(control)) continue;
      if (control.screenRect().contains(row, col)) return it->get();
    }
  }
  return nullptr;
}

// Overlays are not held to the client area, so a drop-down reaching past the form's edge still
// gets its clicks.
Control* Form::overlayAt(int row, int col) const {
  for (const auto& control : controls_) {
    const auto overlay = control->overlayRect();
    if (!overlay || !controlShown(*control)) continue;
    const Rect at = control->screenRect();
    const Rect onScreen{at.top + overlay->top, at.left + overlay->left, overlay->height, overlay->width};
    if (onScreen.contains(row, col)) return control.get();
  }
  return nullptr;
}

void Form::handleMouse(int row, int col, bool doubleClick) {
  if (menuBar_ && menuBar_->active()) {
    if (menuBar_->handleMouse(row, col)) return;
    // A click the menu does not take closes it and then goes on to whatever lies there.
    menuBar_->close();
  }
  if (Control* control = overlayAt(row, col)) {
    const Rect at = control->screenRect();
    control->handleMouse(row - at.top, col - at.left, doubleClick);
    return;
  }
  if (row == rect_.top && borderStyle_ != kBorderNone) {
    // The same three columns in which drawBorder and draw put the button.
    if (minButton_ && col >= rect_.right() - 4 && col <= rect_.right() - 2) setMinimized(!minimized_);
    return;
  }
  if (minimized_) return;
  if (hasMenuBar() && row == clientRect().top - 1) {
    menuBar_->handleMouse(row, col);
    return;
  }
  Control* control = controlAt(row, col);
  // A disabled control still swallows the click; nothing beneath it is tried.
  if (control == nullptr || !control->enabled()) return;
  if (control->canFocus()) setFocus(control);
  const Rect at = control->screenRect();
  control->handleMouse(row - at.top, col - at.left, doubleClick);
}

void Form::refresh() const {
  if (visible_) app_.refresh();
}

void Form::drawBorder(Painter& screen, bool active) const {
  const Rect& r = rect_;
  const std::string title = caption_;
  // Eight columns are kept free for corners, blanks and the button. At width 20 a title of 15 is
  // cut to 12 and starts 4 columns in.
  const int titleWidth = std::min<int>(static_cast<int>(title.size()), std::max(0, r.width - 8));
  const int titleCol = r.left + std::max(1, (r.width - titleWidth) / 2);
  ColorPair titleColors = active ? reversed(colors_) : colors_;
  if (isToolWindow(borderStyle_)) {
    // Double lines on three sides under a solid title bar.
    titleColors = active ? kToolBarActive : kToolBarInactive;
    screen.box(r, LineStyle::Double, colors_);
    screen.fill({r.top, r.left, 1, r.width}, ' ', titleColors);
  } else {
    screen.box(r, borderStyle_ == kBorderFixedDouble ? LineStyle::Double : LineStyle::Single, colors_);
  }
  if (titleWidth > 0) {
    screen.put(r.top, titleCol - 1, ' ', titleColors);
    screen.text(r.top, titleCol, title, titleColors, titleWidth);
    screen.put(r.top, titleCol + titleWidth, ' ', titleColors);
  }
  if (minButton_ && r.width >= 6) {
    const ColorPair buttonColors = isToolWindow(borderStyle_) ? titleColors : colors_;
    screen.put(r.top, r.right() - 4, '[', buttonColors);
    screen.put(r.top, r.right() - 3, minimized_ ? glyph::kArrowUp : glyph::kTriangleDown, buttonColors);
    screen.put(r.top, r.right() - 2, ']', buttonColors);
  }
}

// The origin moves step by step, from client area to the inside of the frame to the control, so
// the control draws from 0, 0.
void Form::drawControl(Painter& screen, const Control& control) const {
  Painter painter = screen.within(clientRect());
  if (control.container() != nullptr) painter = painter.within(control.container()->insideRect());
  painter = painter.within(control.rect());
  control.draw(painter);
}

void Form::draw(Painter& screen, bool active) const {
  if (minimized_) {
    // Only the title row stays, as a bar with the restore button.
    const ColorPair bar = active ? reversed(colors_) : colors_;
    screen.fill({rect_.top, rect_.left, 1, rect_.width}, ' ', bar);
    screen.text(rect_.top, rect_.left + 1, caption_, bar, std::max(0, rect_.width - 6));
    if (minButton_ && rect_.width >= 6) {
      screen.put(rect_.top, rect_.right() - 4, '[', bar);
      screen.put(rect_.top, rect_.right() - 3, glyph::kArrowUp, bar);
      screen.put(rect_.top, rect_.right() - 2, ']', bar);
    }
    return;
  }
  screen.fill(rect_, ' ', colors_);
  if (borderStyle_ != kBorderNone) drawBorder(screen, active);
  // Frames go first, because their fill would otherwise wipe out the controls they hold.
  for (int pass = 0; pass < 2; ++pass) {
    const bool frames = pass == 0;
    for (const auto& control : controls_) {
      if (control->holdsControls() != frames) continue;
      if (!control->hasArea() || !controlShown(*control)) continue;
      drawControl(screen, *control);
    }
  }
  // A separate pass after all controls, so that no later control paints over an open list. The
  // painter spans the whole screen, not just the client area.
  for (const auto& control : controls_) {
    if (!control->overlayRect() || !controlShown(*control)) continue;
    const Rect at = control->screenRect();
    Painter overlay(screen.screen(), at.top, at.left, Rect{0, 0, TextScreen::kRows, TextScreen::kCols});
    control->drawOverlay(overlay);
  }
  if (hasMenuBar()) menuBar_->draw(screen);
}

}  // namespace melotar::forms
