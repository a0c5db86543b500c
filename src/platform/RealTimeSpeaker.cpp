/*
 * Converts an audio block's length into a lead in ticks, and measures time and deadlines on a
 * steady clock that starts at construction.
 */
#include "platform/RealTimeSpeaker.h"

namespace melotar {

int leadTicksForBlock(int frames, int sampleRate) {
  // Ticks are kTickDivisor / kTimerInputHz s apart: round the block up.
  const std::int64_t scaled = static_cast<std::int64_t>(frames) * kTimerInputHz;
  const std::int64_t perTick = kTickDivisor * static_cast<std::int64_t>(sampleRate);
  // For 1024 frames at 48000 Hz the quotient is about 12.4, so 13 ticks plus the margin.
  return static_cast<int>((scaled + perTick - 1) / perTick) + kWakeMarginTicks;
}

RealTimeSpeaker::RealTimeSpeaker() : origin_(std::chrono::steady_clock::now()) {}

std::chrono::microseconds RealTimeSpeaker::now() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - origin_);
}

bool RealTimeSpeaker::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                                const std::function<bool()>& ready, std::optional<std::chrono::microseconds> deadline) {
  if (!deadline) {
    changed.wait(lock, ready);
    return true;
  }
  // The deadline counts from origin_, like now(). False means it passed with ready() still false.
  return changed.wait_until(lock, origin_ + *deadline, ready);
}

}  // namespace melotar
