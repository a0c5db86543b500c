/*
 * Drives the listener's ticks from a thread that lives from open() to close(), while start() and
 * stop() only switch the gate that the thread waits on.
 */
#include "platform/SilentClockSpeaker.h"

#include <chrono>

namespace melotar {

namespace {
// Start of tick n after the first, exact in nanoseconds.
std::chrono::nanoseconds tickOffset(std::int64_t n) {
  return std::chrono::nanoseconds(n * kTickDivisor * 1'000'000'000 / kTimerInputHz);
}
}  // namespace

SilentClockSpeaker::~SilentClockSpeaker() { close(); }

void SilentClockSpeaker::open(TickListener& listener) {
  // Assigning to a std::thread that is still joinable would terminate the program, so an earlier
  // run is ended first.
  close();
  listener_ = &listener;
  {
    std::lock_guard lock(gate_.mutex());
    quit_ = false;
  }
  thread_ = std::thread([this] { run(); });
}

void SilentClockSpeaker::close() {
  if (!thread_.joinable()) return;
  gate_.stop();
  {
    std::lock_guard lock(gate_.mutex());
    // Set under the mutex so the thread cannot miss it between testing its condition and going to
    // sleep.
    quit_ = true;
  }
  gate_.changed().notify_all();
  thread_.join();
  // Cleared only after the join, because run() dereferences it.
  listener_ = nullptr;
}

void SilentClockSpeaker::start() { gate_.start(); }

void SilentClockSpeaker::stop() { gate_.stop(); }

void SilentClockSpeaker::run() {
  std::unique_lock lock(gate_.mutex());
  for (;;) {
    gate_.changed().wait(lock, [this] { return quit_ || gate_.running(); });
    if (quit_) return;
    // Taken afresh on each start, so time spent stopped is not made up in a burst of ticks.
    auto firstTick = std::chrono::steady_clock::now();
    for (std::int64_t n = 0;; ++n) {
      auto due = firstTick + tickOffset(n);
      // Sleeps until the tick is due; start() and stop() wake it early.
      gate_.changed().wait_until(lock, due, [&] { return quit_ || !gate_.running(); });
      if (quit_) return;
      if (!gate_.running()) break;
      lock.unlock();
      bool keepsRunning = gate_.tick(*listener_);
      lock.lock();
      if (!keepsRunning) break;
    }
  }
}

}  // namespace melotar
