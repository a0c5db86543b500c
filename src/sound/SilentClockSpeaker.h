#pragma once
// The speaker for machines without sound: the same ticks from the steady
// clock on a thread of its own, no sound and no message. The thread sleeps
// until the next tick that can change what the program sees (absolute times,
// so it does not drift), runs the quiet ticks before it in one go, and waits
// on a condition variable while the tick is stopped.
#include "sound/ClockThreadSpeaker.h"

namespace melotar {

class SilentClockSpeaker final : public ClockThreadSpeaker {
 public:
  SilentClockSpeaker() = default;
  ~SilentClockSpeaker() override;
  // The lead of the sound device's block, so a program keeps the same pace
  // and the same room to wake whichever speaker it has.
  int leadTicks() const override { return leadTicksForBlock(kDeviceBlockFrames, kDeviceSampleRate); }

 private:
  void run() override;
};

}  // namespace melotar
