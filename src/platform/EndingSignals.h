#pragma once
// The signals that end a program from outside (SIGINT from Ctrl+C, SIGTERM,
// SIGHUP, SIGQUIT, and SIGPIPE from a reader that went away) and the one handler every program shares for them. Parts
// of a program add what must be done before the process ends by one of
// them: remove temporary files, reset the console's colours, put the
// terminal back. The full-screen terminal may take a first signal over,
// noting it and ending the program itself at its next call; a second one
// ends the process from the handler.
//
// A handler can reach only process-wide state, so the table lives in
// EndingSignals.cpp. Every cleanup runs inside the handler and may only take
// async-signal-safe steps.
#include <csignal>
#include <cstddef>

namespace melotar::ending_signals {

using Cleanup = void (*)(int signalNumber);
// True when it has taken the signal over; the program then ends itself later.
using Deferral = bool (*)(int signalNumber);

// Room for the cleanups a process adds.
inline constexpr std::size_t kMostCleanups = 8;

// Installs the handler for every ending signal; later calls do nothing.
void InstallHandler();

// Adds a cleanup, run whenever the process ends by an ending signal (in the
// order added); false when the table is full. Adding one twice adds it once.
bool AddCleanup(Cleanup cleanup);
void RemoveCleanup(Cleanup cleanup);

// The one part that may take a signal over; nullptr for none.
void SetDeferral(Deferral deferral);

bool IsEndingSignal(int signalNumber);

// Keeps the ending signals off the calling thread while it lives (a step
// that the handler must never interrupt on this thread); they stay pending
// and come when it goes.
class BlockedHere {
 public:
  BlockedHere();
  ~BlockedHere();
  BlockedHere(const BlockedHere&) = delete;
  BlockedHere& operator=(const BlockedHere&) = delete;

 private:
  sigset_t previous_{};
};

// When a thread is ending the process by a signal, waits there for the end
// (a failure that the cleanups caused, a file removed under its writer, is
// then no failure to report); else returns at once.
void WaitIfEnding();

// Runs the cleanups, then ends the process the way the signal would by its
// default action. Once one thread has begun, any other that comes here
// waits for the end, so the cleanups run once and to their end.
[[noreturn]] void EndBySignal(int signalNumber);

}  // namespace melotar::ending_signals
