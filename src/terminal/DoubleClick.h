#pragma once
// Tells a double click from two clicks: a second release of the left button
// on the same cell within 400 ms of the first. Pure (the time is passed in),
// so that the timing is tested without a terminal or a clock.
#include <chrono>
#include <optional>
#include <utility>

namespace melotar {

class DoubleClickTimer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kWindow = std::chrono::milliseconds(400);

  // A click at (row, col) at time `at`; true when it completes a double click.
  // The click after a double click starts a new pair.
  bool click(int row, int col, Clock::time_point at);
  // Forgets the first click of a pair (the terminal reported a double click itself).
  void reset() { lastCell_.reset(); }

 private:
  std::optional<std::pair<int, int>> lastCell_;
  Clock::time_point lastTime_{};
};

}  // namespace melotar
