#include "sound/SilentClockSpeaker.h"

#include <chrono>

namespace melotar {

namespace {
// Start of tick n after the first, exact in nanoseconds.
std::chrono::nanoseconds tickOffset(std::int64_t n) {
  return std::chrono::nanoseconds(n * kTickDivisor * 1'000'000'000 / kTimerInputHz);
}
}  // namespace

SilentClockSpeaker::~SilentClockSpeaker() { close(); }

void SilentClockSpeaker::run() {
  std::unique_lock lock(gate_.mutex());
  for (;;) {
    gate_.changed().wait(lock, [this] { return quit_ || gate_.running(); });
    if (quit_) return;
    const std::uint64_t requests = gate_.requestsLocked();
    const auto firstTick = std::chrono::steady_clock::now();
    std::int64_t tick = 0;        // the next tick to run
    std::int64_t quietTicks = 0;  // ticks to run late, just before `tick`
    for (;;) {
      // Nothing is silent-clock-visible during quiet ticks, so the thread
      // sleeps until the next tick that can change a counter; a start or
      // stop wakes it at once.
      bool interrupted = gate_.changed().wait_until(lock, firstTick + tickOffset(tick),
                                                    [&] { return quit_ || gate_.requestsLocked() != requests; });
      if (quit_) return;
      // After a stop (and perhaps a new start) the queue begins afresh.
      if (interrupted) break;
      lock.unlock();
      for (std::int64_t i = 0; i < quietTicks; ++i) gate_.tick(*listener_);
      TickOutcome outcome = gate_.tick(*listener_);
      lock.lock();
      if (!outcome.keepTicking) break;
      quietTicks = outcome.quietTicksAfter;
      tick += 1 + quietTicks;
    }
  }
}

}  // namespace melotar
