#pragma once
// The start/stop state of a speaker whose tick runs on its own thread (an
// audio callback or a clock thread). The program side starts and stops; the
// tick side runs one tick through the listener without holding the gate's
// mutex, then applies the outcome unless a stop came in between. A "queue ran
// dry" outcome does not stop a tick that was started again meanwhile.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "sound/Speaker.h"

namespace melotar {

class TickGate {
 public:
  // True when it was stopped before.
  bool start() {
    std::lock_guard lock(mutex_);
    ++starts_;
    bool wasStopped = !running_.load();
    running_.store(true);
    changed_.notify_all();
    return wasStopped;
  }

  void stop() {
    std::lock_guard lock(mutex_);
    ++stops_;
    running_.store(false);
    frequencyHz_.store(0);
    changed_.notify_all();
  }

  bool running() const { return running_.load(); }
  int frequencyHz() const { return frequencyHz_.load(); }

  // One tick. Returns what sounds afterwards: keepTicking tells whether the
  // tick still runs, quietTicksAfter is 0 when the outcome was discarded.
  TickOutcome tick(TickListener& listener) {
    std::uint64_t startsBefore, stopsBefore;
    {
      std::lock_guard lock(mutex_);
      if (!running_.load()) return TickOutcome{};
      startsBefore = starts_;
      stopsBefore = stops_;
    }
    TickOutcome outcome = listener.onTick();
    std::lock_guard lock(mutex_);
    if (stops_ != stopsBefore) return TickOutcome{frequencyHz_.load(), running_.load(), false, 0};
    frequencyHz_.store(outcome.keepTicking ? outcome.frequencyHz : 0);
    if (!outcome.keepTicking && starts_ == startsBefore) running_.store(false);
    return TickOutcome{frequencyHz_.load(), running_.load(), outcome.entryStarted,
                       outcome.keepTicking ? outcome.quietTicksAfter : 0};
  }

  // Counts start() and stop() calls; read it with mutex() held.
  std::uint64_t requestsLocked() const { return starts_ + stops_; }

  // For a clock thread that sleeps between ticks.
  std::mutex& mutex() { return mutex_; }
  std::condition_variable& changed() { return changed_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t starts_ = 0;
  std::uint64_t stops_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<int> frequencyHz_{0};
};

}  // namespace melotar
