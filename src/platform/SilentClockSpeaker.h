#pragma once
// The speaker for machines without sound: the same ticks from the steady
// clock on a thread of its own, no sound and no message. The thread sleeps
// until the next tick that can change what the program sees (absolute times,
// so it does not drift), runs the quiet ticks before it in one go, and waits
// on a condition variable while the tick is stopped.
#include <thread>

#include "platform/RealTimeSpeaker.h"
#include "platform/TickGate.h"

namespace melotar {

class SilentClockSpeaker final : public RealTimeSpeaker {
 public:
  SilentClockSpeaker() = default;
  ~SilentClockSpeaker() override;

  void open(TickListener& listener) override;
  void close() override;
  void start() override;
  void stop() override;

 private:
  void run();

  TickGate gate_;
  TickListener* listener_ = nullptr;
  bool quit_ = false;  // under gate_.mutex()
  std::thread thread_;
};

}  // namespace melotar
