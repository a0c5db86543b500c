/*
 * Runs the subclass's tick loop on one thread at a time, from open() until close() has joined it.
 */
#include "sound/ClockThreadSpeaker.h"

namespace melotar {

void ClockThreadSpeaker::open(TickListener& listener) {
  // Assigning to a thread that is still joinable would end the program.
  close();
  listener_ = &listener;
  {
    std::lock_guard lock(gate_.mutex());
    quit_ = false;
  }
  thread_ = std::thread([this] { run(); });
}

void ClockThreadSpeaker::close() {
  if (!thread_.joinable()) return;
  gate_.stop();
  {
    std::lock_guard lock(gate_.mutex());
    quit_ = true;
  }
  gate_.changed().notify_all();
  thread_.join();
  listener_ = nullptr;
  closed();
}

void ClockThreadSpeaker::start() { gate_.start(); }

void ClockThreadSpeaker::stop() { gate_.stop(); }

}  // namespace melotar
