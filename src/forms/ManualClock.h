#pragma once
// A hand-driven EventClock for tests: time moves only when told.
#include <chrono>

#include "forms/Application.h"

namespace melotar::forms {

class ManualClock {
 public:
  std::chrono::milliseconds now() const { return now_; }
  void advance(std::chrono::milliseconds step) { now_ += step; }
  void set(std::chrono::milliseconds now) { now_ = now; }
  // An EventClock reading this clock (which must outlive it).
  EventClock eventClock() {
    return [this] { return now_; };
  }

 private:
  std::chrono::milliseconds now_{0};
};

}  // namespace melotar::forms
