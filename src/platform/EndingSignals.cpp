/*
 * Keeps a process-wide table of cleanups and one handler for four signals. The handler first
 * offers a signal to the deferral, if one is set. Otherwise EndBySignal empties the table slot by
 * slot and lets the signal's default action end the process.
 */
#include "platform/EndingSignals.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace melotar::ending_signals {
namespace {

constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Lock-free atomics, which a signal handler may read.
std::array<std::atomic<Cleanup>, kMostCleanups> gCleanups{};
std::atomic<Deferral> gDeferral{nullptr};
std::atomic<bool> gInstalled{false};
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

}  // namespace

void InstallHandler() {
  if (gInstalled.exchange(true)) return;
  struct sigaction action {};
  action.sa_handler = onEndingSignal;
  // One ending signal at a time: the cleanups never run into each other.
  sigemptyset(&action.sa_mask);
  for (const int signalNumber : kEndingSignals) sigaddset(&action.sa_mask, signalNumber);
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

void EndBySignal(int signalNumber) {
  for (auto& slot : gCleanups) {
    // Taking the cleanup out of its slot before the call means it cannot run a second time.
    if (const Cleanup cleanup = slot.exchange(nullptr); cleanup != nullptr) cleanup(signalNumber);
  }
  std::signal(signalNumber, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signalNumber);
  // A signal is blocked while its own handler runs; still blocked, raise() would only leave it
  // pending.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signalNumber);
  // Reached only if raise() returns; SIGINT, number 2, then gives exit status 130.
  std::_Exit(128 + signalNumber);
}

}  // namespace melotar::ending_signals
