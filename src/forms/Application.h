#pragma once
// The forms engine's application: owns the forms, draws them into one
// TextScreen, presents it through a Terminal and runs the one event loop
// that dispatches keys, mouse clicks and timer ticks one at a time.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/Form.h"
#include "terminal/Terminal.h"
#include "terminal/TextScreen.h"

namespace melotar::forms {

// Milliseconds on a monotonic clock; the event loop reads timers from it.
using EventClock = std::function<std::chrono::milliseconds()>;
// std::chrono::steady_clock as an EventClock.
EventClock steadyEventClock();

// What the screen shows where no form is.
struct ScreenFill {
  std::uint8_t ch = ' ';
  int foreground = 7;
  int background = 0;
  bool operator==(const ScreenFill&) const = default;
};

class Application {
 public:
  Application(Terminal& terminal, TextScreen& screen, EventClock clock = steadyEventClock());
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // A new hidden, unloaded form owned by the application.
  Form& addForm(std::string name);
  // A form by name without regard to case, or nullptr.
  Form* findForm(std::string_view name) const;

  // The fill character and colours of screen cells no form covers (redraws).
  void setScreenFill(ScreenFill fill);
  ScreenFill screenFill() const { return fill_; }

  // Shows `startForm` (loading it) and dispatches events until quit().
  void run(Form& startForm);
  // Ends run() and every nested showModal loop once the running handler
  // returns.
  void quit() { quitting_ = true; }
  bool quitting() const { return quitting_; }

  // One step of the event loop: fires one due timer, or waits up to
  // `maxWait` (less when a timer falls due sooner) for one key or click and
  // dispatches it; after a tick, waiting input goes first. False when
  // nothing happened.
  bool processEvent(std::chrono::milliseconds maxWait);
  // For tests: dispatches events (without waiting) until the terminal has
  // none left and no timer is due, then returns. A showModal started on
  // the way also returns then, its form still shown.
  void runUntilIdle();
  // Called whenever the loop found nothing to do (tests advance a clock or
  // script more input here).
  void setIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }

  // For a handler that runs long (a song that plays): takes the input that
  // waits now, so the terminal's size and signals are looked after. Each
  // event goes to `actNow` first; what it does not act on (returns false) is
  // kept for the event loop, which dispatches it in the order it came once
  // the handler has returned.
  void takeInputWhileBusy(const std::function<bool(const InputEvent&)>& actNow);

  // Redraws every visible form over the fill and presents the screen.
  void refresh();
  TextScreen& screen() const { return screen_; }
  std::chrono::milliseconds now() const { return clock_(); }

  // ---- engine side
  // The form that takes keys: the top modal form, else the active one.
  Form* activeForm() const;
  void formShown(Form& form);
  void formHidden(Form& form);
  void activate(Form& form);
  // Runs the nested loop of a modal form until it hides.
  void runModal(Form& form);
  // Suppresses presenting while the engine changes several things at once.
  void beginUpdate() { ++updateDepth_; }
  void endUpdate();

 private:
  bool fireDueTimer();
  void dispatch(const InputEvent& event);
  void dispatchMouse(const MouseClick& click);
  std::chrono::milliseconds waitLimit(std::chrono::milliseconds maxWait) const;
  bool idleStop() const { return idleStopRequested_ && idleReached_; }
  void loopStep(std::chrono::milliseconds maxWait);

  Terminal& terminal_;
  TextScreen& screen_;
  EventClock clock_;
  std::vector<std::unique_ptr<Form>> forms_;
  std::vector<Form*> zOrder_;  // visible forms, bottom first
  std::vector<Form*> modalStack_;
  Form* active_ = nullptr;
  ScreenFill fill_;
  std::function<void()> idleHook_;
  std::deque<InputEvent> heldInput_;  // taken while a handler was busy
  bool quitting_ = false;
  bool idleStopRequested_ = false;
  bool idleReached_ = false;
  int updateDepth_ = 0;
  bool dirty_ = false;
  // After a timer tick the next step looks at input first, so a timer
  // whose handler outlasts its interval cannot starve keys and clicks.
  bool inputFirst_ = false;
};

}  // namespace melotar::forms
