#pragma once
// Common ground of the speakers whose time is the steady clock: now() counts
// from construction, and waiting blocks on the condition variable.
#include <chrono>

#include "sound/Speaker.h"

namespace melotar {

// Ticks the program is given to wake and queue what comes next, on top of
// the block a speaker renders at once (about 6.9 ms, for a busy machine).
inline constexpr int kWakeMarginTicks = 4;

// The block the sound device and the WAV writer render at once: about 11 ms.
inline constexpr int kDeviceBlockFrames = 512;
inline constexpr int kDeviceSampleRate = 48000;

// The lead of a speaker that renders `frames` samples at `sampleRate` in one
// go: every tick the block can hold, plus the margin.
int leadTicksForBlock(int frames, int sampleRate);

class RealTimeSpeaker : public Speaker {
 public:
  std::chrono::microseconds now() const override;
  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                 const std::function<bool()>& ready, std::optional<std::chrono::microseconds> deadline) override;

 protected:
  RealTimeSpeaker();

 private:
  std::chrono::steady_clock::time_point origin_;
};

}  // namespace melotar
