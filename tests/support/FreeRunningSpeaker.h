#pragma once
// A test speaker whose tick runs on its own thread, as with the real
// speakers, but as fast as it can instead of at 582.6 Hz: the program side
// must wait on the condition variable, never miss a wakeup, and share the
// queue with the tick without a data race (run under ThreadSanitizer).
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/RealTimeSpeaker.h"
#include "sound/TickGate.h"

namespace melotar::testing {

class FreeRunningSpeaker final : public RealTimeSpeaker {
 public:
  ~FreeRunningSpeaker() override { close(); }
  void open(TickListener& listener) override {
    listener_ = &listener;
    quit_ = false;
    thread_ = std::thread([this] {
      while (!quit_.load()) {
        if (!gate_.running()) {
          std::this_thread::yield();
          continue;
        }
        TickRecorder recorder(*listener_, *this);
        gate_.tick(recorder);
        ticks_.fetch_add(1);
      }
    });
  }
  void close() override {
    if (!thread_.joinable()) return;
    quit_ = true;
    thread_.join();
  }
  void start() override { gate_.start(); }
  void stop() override { gate_.stop(); }

  // Ticks run so far, and the frequency of every entry a tick started.
  long ticks() const { return ticks_.load(); }
  std::vector<int> startedFrequencies() const {
    std::lock_guard lock(recordMutex_);
    return started_;
  }

 private:
  struct TickRecorder : TickListener {
    TickRecorder(TickListener& inner, FreeRunningSpeaker& owner) : inner(inner), owner(owner) {}
    TickOutcome onTick() override {
      TickOutcome outcome = inner.onTick();
      if (outcome.entryStarted) {
        std::lock_guard lock(owner.recordMutex_);
        owner.started_.push_back(outcome.frequencyHz);
      }
      return outcome;
    }
    TickListener& inner;
    FreeRunningSpeaker& owner;
  };

  TickGate gate_;
  TickListener* listener_ = nullptr;
  std::atomic<bool> quit_{false};
  std::atomic<long> ticks_{0};
  std::thread thread_;
  mutable std::mutex recordMutex_;
  std::vector<int> started_;
};

}  // namespace melotar::testing
