/*
 * Drives the forms from one event loop and paints them onto the text screen. run, runModal and
 * runUntilIdle repeat the same loop step and differ only in what stops them; a handler may start a
 * nested loop, and the nested loops share the quit and idle flags. Input goes to the form that
 * activeForm picks or, for clicks, to the topmost form under the pointer. The z-order list, bottom
 * first, serves drawing, hit testing and the choice of the next active form.
 */
#include "forms/Application.h"

#include <algorithm>
#include <cctype>

#include "common/AsciiText.h"
#include "forms/Painter.h"
#include "forms/Timer.h"

namespace melotar::forms {

namespace {

// The longest the loop waits for input before it looks at the clock again.
constexpr std::chrono::milliseconds kMaxWait{250};

}  // namespace

EventClock steadyEventClock() {
  return [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  };
}

Application::Application(Terminal& terminal, TextScreen& screen, EventClock clock)
    : terminal_(terminal), screen_(screen), clock_(std::move(clock)) {}

Application::~Application() = default;

Form& Application::addForm(std::string name) {
  forms_.push_back(std::make_unique<Form>(*this, std::move(name)));
  return *forms_.back();
}

Form* Application::findForm(std::string_view name) const {
  for (const auto& form : forms_) {
    if (equalIgnoringAsciiCase(form->name(), name)) return form.get();
  }
  return nullptr;
}

void Application::setScreenFill(ScreenFill fill) {
  fill_ = fill;
  refresh();
}

// Modal forms come first, latest on top, and hidden ones are passed over. Without one it is the
// activated form, then the top of the z-order, and nullptr when no form is shown.
Form* Application::activeForm() const {
  for (auto it = modalStack_.rbegin(); it != modalStack_.rend(); ++it) {
    if ((*it)->visible()) return *it;
  }
  if (active_ != nullptr && active_->visible()) return active_;
  return zOrder_.empty() ? nullptr : zOrder_.back();
}

void Application::formShown(Form& form) { activate(form); }

void Application::formHidden(Form& form) {
  // The form leaves the z-order before the next active form is picked, or it could be chosen as
  // its own successor.
  zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), &form), zOrder_.end());
  if (active_ == &form) active_ = zOrder_.empty() ? nullptr : zOrder_.back();
  refresh();
}

void Application::activate(Form& form) {
  if (form.visible()) {
    // Erasing before appending keeps the form in the list once, now on top. A form that is not
    // visible changes no order and only causes a redraw.
    zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), &form), zOrder_.end());
    zOrder_.push_back(&form);
    active_ = &form;
  }
  refresh();
}

void Application::refresh() {
  // Inside beginUpdate/endUpdate a redraw is only noted; however many are asked for, endUpdate
  // makes one of them.
  if (updateDepth_ > 0) {
    dirty_ = true;
    return;
  }
  Painter painter(screen_);
  painter.fill({0, 0, TextScreen::kRows, TextScreen::kCols}, fill_.ch, {fill_.foreground, fill_.background});
  Form* active = activeForm();
  for (const Form* form : zOrder_) form->draw(painter, form == active);
  bool cursorShown = false;
  if (active != nullptr && !(active->hasMenuBar() && active->menuBar().active()) && !active->minimized()) {
    if (const Control* focused = active->focused()) {
      if (const auto cell = focused->cursorCell()) {
        const Rect at = focused->screenRect();
        // Rectangles and cursor cells count from 0, locate from 1: a control at row 4 with its
        // cursor in its row 0 gives row 5.
        screen_.locate(at.top + cell->first + 1, at.left + cell->second + 1);
        cursorShown = true;
      }
    }
  }
  screen_.setCursorVisible(cursorShown);
  terminal_.present(screen_);
}

void Application::endUpdate() {
  // Only the outermost endUpdate redraws, and only if a refresh was held back. A call without a
  // matching beginUpdate leaves the depth at 0.
  if (updateDepth_ > 0 && --updateDepth_ == 0 && dirty_) {
    dirty_ = false;
    refresh();
  }
}

void Application::run(Form& startForm) {
  // Cleared before the form is shown, so a quit() made during show() still ends the loop before
  // its first step.
  quitting_ = false;
  startForm.show();
  while (!quitting_) loopStep(kMaxWait);
}

// The form must be visible already, or the loop ends at once. It stays on the modal stack while
// the loop runs, which gives it the keys and blocks clicks on other forms; it is taken off by
// value, not by popping the top.
void Application::runModal(Form& form) {
  modalStack_.push_back(&form);
  refresh();
  while (form.visible() && !quitting_ && !idleStop()) loopStep(kMaxWait);
  modalStack_.erase(std::remove(modalStack_.begin(), modalStack_.end(), &form), modalStack_.end());
  refresh();
}

void Application::runUntilIdle() {
  // Only the outermost call clears the idle flags. A nested call leaves them set, so the modal
  // loops and the outer call around it stop as well.
  const bool outer = !idleStopRequested_;
  idleStopRequested_ = true;
  idleReached_ = false;
  while (!quitting_ && !idleReached_) loopStep(std::chrono::milliseconds(0));
  if (outer) {
    idleStopRequested_ = false;
    idleReached_ = false;
  }
}

void Application::loopStep(std::chrono::milliseconds maxWait) {
  if (processEvent(maxWait)) return;
  if (idleStopRequested_) idleReached_ = true;
  if (idleHook_) idleHook_();
}

bool Application::processEvent(std::chrono::milliseconds maxWait) {
  // A due timer goes first unless the previous step was a tick; then input gets one turn. With a
  // timer that is always due and keys waiting, ticks and keys alternate.
  if (!inputFirst_ && fireDueTimer()) {
    inputFirst_ = true;
    return true;
  }
  inputFirst_ = false;
  if (!heldInput_.empty()) {
    // The event is taken off the queue before dispatch, since its handler may run a nested loop
    // that reads the same queue.
    const InputEvent event = std::move(heldInput_.front());
    heldInput_.pop_front();
    dispatch(event);
    return true;
  }
  if (const auto event = terminal_.waitEvent(waitLimit(maxWait))) {
    dispatch(*event);
    return true;
  }
  // The wait may have ended because a timer fell due, so timers are looked at once more before the
  // step counts as idle.
  if (fireDueTimer()) {
    inputFirst_ = true;
    return true;
  }
  return false;
}

void Application::takeInputWhileBusy(const std::function<bool(const InputEvent&)>& actNow) {
  while (auto event = terminal_.waitEvent(std::chrono::milliseconds(0))) {
    if (!actNow(*event)) heldInput_.push_back(std::move(*event));
  }
}

// Cuts the wait to the nearest due time among running timers of loaded forms. With maxWait 250, a
// timer due in 40 ms gives 40 and an overdue one gives 0, never a negative wait.
std::chrono::milliseconds Application::waitLimit(std::chrono::milliseconds maxWait) const {
  std::chrono::milliseconds limit = maxWait;
  const auto now = clock_();
  for (const auto& form : forms_) {
    if (!form->loaded()) continue;
    for (const Timer* timer : form->timers()) {
      if (!timer->running()) continue;
      limit = std::min(limit, std::max(std::chrono::milliseconds(0), timer->dueAt() - now));
    }
  }
  return limit;
}

// The timer that fell due first fires; the others wait for the next step.
bool Application::fireDueTimer() {
  const auto now = clock_();
  Timer* due = nullptr;
  for (const auto& form : forms_) {
    if (!form->loaded()) continue;
    for (Timer* timer : form->timers()) {
      if (!timer->running() || timer->dueAt() > now) continue;
      if (due == nullptr || timer->dueAt() < due->dueAt()) due = timer;
    }
  }
  if (due == nullptr) return false;
  // The tick comes after the scan has ended, so a handler that adds a form cannot upset the
  // iteration over forms_.
  due->tick();
  return true;
}

void Application::dispatch(const InputEvent& event) {
  if (event.kind == InputEvent::Kind::Mouse) {
    dispatchMouse(event.mouse);
    return;
  }
  if (Form* form = activeForm()) form->handleKey(event.key);
}

void Application::dispatchMouse(const MouseClick& click) {
  // The forms have no use for the wheel; a turn of it clicks nothing.
  if (click.button != MouseClick::Button::Left) return;
  const int row = click.row - 1;
  const int col = click.col - 1;
  Form* active = activeForm();
  if (active != nullptr) {
    // An open menu sees the click first. A click it does not take closes it and then still acts on
    // whatever lies beneath.
    if (active->hasMenuBar() && active->menuBar().active()) {
      if (active->menuBar().handleMouse(row, col)) return;
      active->menuBar().close();
    }
    // An overlay is asked before the hit test by form area, so its cells win over what they cover.
    if (active->overlayAt(row, col) != nullptr) {
      active->handleMouse(row, col, click.doubleClick);
      return;
    }
  }
  Form* target = nullptr;
  for (auto it = zOrder_.rbegin(); it != zOrder_.rend(); ++it) {
    const Form& form = **it;
    // A minimized form takes clicks only on its top row.
    const Rect area = form.minimized() ? Rect{form.rect().top, form.rect().left, 1, form.rect().width} : form.rect();
    if (area.contains(row, col)) {
      target = *it;
      break;
    }
  }
  if (target == nullptr) return;
  // While a modal form is shown, clicks on the forms beneath do nothing.
  if (activeForm() != nullptr && activeForm()->modal() && target != activeForm()) return;
  // A form where no key can act (a display) leaves the keyboard where it is.
  if (target != activeForm() && target->takesKeys()) activate(*target);
  target->handleMouse(row, col, click.doubleClick);
}

}  // namespace melotar::forms
