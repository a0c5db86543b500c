#include "platform/EndingSignals.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace melotar::ending_signals {
namespace {

// SIGPIPE too: a reader that went away (`| head -1`) ends a program as
// surely as Ctrl+C does, and its files must go the same way.
constexpr std::array<int, 5> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Lock-free atomics, which a signal handler may read.
std::array<std::atomic<Cleanup>, kMostCleanups> gCleanups{};
std::atomic<Deferral> gDeferral{nullptr};
std::atomic<bool> gInstalled{false};
// Set by the first thread that ends the process.
std::atomic<bool> gEnding{false};
static_assert(std::atomic<Cleanup>::is_always_lock_free);

extern "C" void onEndingSignal(int signalNumber) {
  // The interrupted code may be about to read errno, which the deferral could change.
  const int savedErrno = errno;
  const Deferral deferral = gDeferral.load();
  if (deferral != nullptr && deferral(signalNumber)) {
    errno = savedErrno;
    return;
  }
  EndBySignal(signalNumber);
}

sigset_t EndingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signalNumber : kEndingSignals) sigaddset(&set, signalNumber);
  return set;
}

}  // namespace

BlockedHere::BlockedHere() {
  const sigset_t set = EndingSet();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

BlockedHere::~BlockedHere() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void InstallHandler() {
  if (gInstalled.exchange(true)) return;
  struct sigaction action {};
  action.sa_handler = onEndingSignal;
  // One ending signal at a time: the cleanups never run into each other.
  action.sa_mask = EndingSet();
  for (const int signalNumber : kEndingSignals) sigaction(signalNumber, &action, nullptr);
}

bool AddCleanup(Cleanup cleanup) {
  // The whole table is searched first, as a free slot may come before the one that already holds
  // this cleanup.
  for (auto& slot : gCleanups) {
    if (slot.load() == cleanup) return true;
  }
  for (auto& slot : gCleanups) {
    Cleanup expected = nullptr;
    if (slot.compare_exchange_strong(expected, cleanup)) return true;
  }
  return false;
}

void RemoveCleanup(Cleanup cleanup) {
  for (auto& slot : gCleanups) {
    Cleanup expected = cleanup;
    slot.compare_exchange_strong(expected, nullptr);
  }
}

void SetDeferral(Deferral deferral) { gDeferral.store(deferral); }

bool IsEndingSignal(int signalNumber) {
  return std::find(kEndingSignals.begin(), kEndingSignals.end(), signalNumber) != kEndingSignals.end();
}

void WaitIfEnding() {
  if (!gEnding.load()) return;
  const BlockedHere blocked;
  for (;;) ::pause();
}

void EndBySignal(int signalNumber) {
  // No other ending signal on this thread from here on; one that lands on
  // another thread meanwhile waits there for this one to end the process,
  // so the cleanups always run to their end.
  const sigset_t set = EndingSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  if (gEnding.exchange(true)) {
    for (;;) ::pause();
  }
  for (auto& slot : gCleanups) {
    if (const Cleanup cleanup = slot.exchange(nullptr); cleanup != nullptr) cleanup(signalNumber);
  }
  std::signal(signalNumber, SIG_DFL);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, signalNumber);
  pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
  std::raise(signalNumber);
  std::_Exit(128 + signalNumber);
}

}  // namespace melotar::ending_signals
