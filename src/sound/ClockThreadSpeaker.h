#pragma once
// Common ground of the real-time speakers that run their tick on a thread of
// their own (the silent clock, the WAV file writer): open() starts the thread
// on the subclass's run(), close() stops the tick, asks the thread to quit and
// joins it (then calls closed()), start() and stop() go through the tick gate.
#include <thread>

#include "sound/RealTimeSpeaker.h"
#include "sound/TickGate.h"

namespace melotar {

class ClockThreadSpeaker : public RealTimeSpeaker {
 public:
  // A subclass calls close() in its own destructor, while the members that
  // run() uses still exist (a thread left running here ends the program).
  ~ClockThreadSpeaker() override = default;

  void open(TickListener& listener) final;
  void close() final;
  void start() final;
  void stop() final;

 protected:
  ClockThreadSpeaker() = default;

  // The thread's body: returns once quit_ is set.
  virtual void run() = 0;
  // Called by close() once the thread has ended.
  virtual void closed() {}

  TickGate gate_;
  TickListener* listener_ = nullptr;
  bool quit_ = false;  // under gate_.mutex()

 private:
  std::thread thread_;
};

}  // namespace melotar
