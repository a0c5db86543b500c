/*
 * Turns steady-clock time into the speakers' own time, counted from origin_, and blocks the
 * program on a condition variable until a condition holds or a deadline on that clock passes.
 */
#include "sound/RealTimeSpeaker.h"

#include "common/StopRequest.h"

namespace melotar {

int leadTicksForBlock(int frames, int sampleRate) {
  // Ticks are kTickDivisor / kTimerInputHz s apart: round the block up.
  const std::int64_t scaled = static_cast<std::int64_t>(frames) * kTimerInputHz;
  const std::int64_t perTick = kTickDivisor * static_cast<std::int64_t>(sampleRate);
  // With ticks about 1.7 ms apart, 512 frames at 48000 Hz last 10.7 ms or 6.2 ticks, so 7 after
  // rounding up and 11 with the margin.
  return static_cast<int>((scaled + perTick - 1) / perTick) + kWakeMarginTicks;
}

RealTimeSpeaker::RealTimeSpeaker() : origin_(std::chrono::steady_clock::now()) {}

std::chrono::microseconds RealTimeSpeaker::now() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - origin_);
}

bool RealTimeSpeaker::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                                const std::function<bool()>& ready, std::optional<std::chrono::microseconds> deadline) {
  using std::chrono::steady_clock;
  const steady_clock::time_point end = deadline ? origin_ + *deadline : steady_clock::time_point::max();
  if (!stopActionSet()) {
    if (!deadline) {
      changed.wait(lock, ready);
      return true;
    }
    return changed.wait_until(lock, end, ready);
  }
  // In slices, so that a request to end the program is seen while a long
  // note sounds.
  for (;;) {
    // Checked first, so a condition that already holds wins over a stop request and over a
    // deadline that has passed.
    if (ready()) return true;
    honourStopRequest();
    const steady_clock::time_point now = steady_clock::now();
    if (now >= end) return false;
    const steady_clock::time_point sliceEnd = end - now > kStopCheckInterval ? now + kStopCheckInterval : end;
    if (changed.wait_until(lock, sliceEnd, ready)) return true;
  }
}

}  // namespace melotar
