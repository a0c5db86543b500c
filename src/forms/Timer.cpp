/*
 * Counts each interval from the application clock's now, starting over on every tick and change of
 * setting.
 */
#include "forms/Timer.h"

#include "forms/Application.h"
#include "forms/Form.h"

namespace melotar::forms {

Timer::Timer(Form& form, std::string name, int index) : Control(form, std::move(name), index) { form.addTimer(*this); }

void Timer::setIntervalMs(int intervalMs) {
  intervalMs_ = intervalMs < 0 ? 0 : intervalMs;
  restart();
}

void Timer::setTimerEnabled(bool enabled) {
  timerEnabled_ = enabled;
  restart();
}

bool Timer::running() const { return timerEnabled_ && intervalMs_ > 0 && form().loaded(); }

void Timer::restart() { dueAt_ = form().app().now() + std::chrono::milliseconds(intervalMs_); }

void Timer::tick() {
  // Restarting before the handler runs lets an interval set inside the handler stand.
  restart();
  fire(onTimer);
}

}  // namespace melotar::forms
