#pragma once
// How a program is ended from outside while it waits. A signal handler notes
// the request (noteStopRequest is async-signal-safe); every wait that can last
// longer than a moment wakes at least every kStopCheckInterval and calls
// honourStopRequest, which runs the action the program installed: a terminal
// restores itself and ends the process by the signal. Without an action a
// noted request does nothing, and waits need not wake for it.
#include <chrono>

namespace melotar {

inline constexpr std::chrono::milliseconds kStopCheckInterval{20};

using StopAction = void (*)(int signalNumber);

void noteStopRequest(int signalNumber) noexcept;
// The signal noted, 0 for none.
int stopRequested() noexcept;
void clearStopRequest() noexcept;

// nullptr: none.
void setStopAction(StopAction action) noexcept;
bool stopActionSet() noexcept;
// Runs the action when a request is noted and an action is set.
void honourStopRequest();

}  // namespace melotar
