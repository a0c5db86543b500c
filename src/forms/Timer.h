#pragma once
// A timer: fires onTimer from the event loop every interval while enabled and
// its form is loaded (shown at least once). Ticks that fall due while a
// handler runs come as one tick after it; the next tick is one interval
// after the tick fired.
#include <chrono>
#include <string>

#include "forms/Control.h"

namespace melotar::forms {

class Timer : public Control {
 public:
  Timer(Form& form, std::string name, int index);

  int intervalMs() const { return intervalMs_; }
  // Restarts the interval from now; 0 stops the timer.
  void setIntervalMs(int intervalMs);
  // Enabling restarts the interval from now.
  void setTimerEnabled(bool enabled);

  Handler onTimer;

  // ---- engine side
  bool running() const;
  std::chrono::milliseconds dueAt() const { return dueAt_; }
  void restart();  // next tick one interval from the clock's now
  void tick();     // fires onTimer and restarts

  void formLoaded() override { restart(); }
  void draw(Painter&) const override {}
  bool hasArea() const override { return false; }

 private:
  int intervalMs_ = 0;
  bool timerEnabled_ = true;
  std::chrono::milliseconds dueAt_{0};
};

}  // namespace melotar::forms
