#include "common/StopRequest.h"

#include <atomic>

namespace melotar {
namespace {

// Process-wide because a signal handler sets it; lock-free atomics are safe
// to touch from one.
std::atomic<int> gStopSignal{0};
std::atomic<StopAction> gStopAction{nullptr};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void noteStopRequest(int signalNumber) noexcept { gStopSignal.store(signalNumber); }

int stopRequested() noexcept { return gStopSignal.load(); }

void clearStopRequest() noexcept { gStopSignal.store(0); }

void setStopAction(StopAction action) noexcept { gStopAction.store(action); }

bool stopActionSet() noexcept { return gStopAction.load() != nullptr; }

void honourStopRequest() {
  const int signalNumber = gStopSignal.load();
  const StopAction action = gStopAction.load();
  if (signalNumber != 0 && action != nullptr) action(signalNumber);
}

}  // namespace melotar
