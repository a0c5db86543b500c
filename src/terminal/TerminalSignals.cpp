/*
 * Keeps the process-wide state that signal handlers, the exit hook and the terminate hook share
 * with the one live terminal. Ending and resize signals set a flag and write a byte to the wake
 * pipe; normal code later reads the flags through the take functions and does the real work. The
 * emergency restore relies on bytes and tty modes stored beforehand, and runs only while armed. So
 * the pipe, the saved modes and the restore bytes belong before install, and disarm before a
 * normal restore.
 */
#include "terminal/TerminalSignals.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "common/StopRequest.h"
#include "platform/EndingSignals.h"

namespace melotar::terminal_signals {

namespace {

// Set while a terminal is in curses mode, read by the handlers.
volatile std::sig_atomic_t gPendingSignal = 0;
volatile std::sig_atomic_t gResizePending = 0;
volatile std::sig_atomic_t gEmergencyArmed = 0;
int gWakePipe[2] = {-1, -1};
struct termios gSavedTermios {};
bool gHaveSavedTermios = false;
// A fixed buffer, filled in advance, so that a handler can send it without allocating or locking.
char gRestoreBytes[512];
std::size_t gRestoreLength = 0;
std::atomic<bool> gInstanceAlive{false};
std::terminate_handler gPreviousTerminate = nullptr;
bool gExitHookInstalled = false;

void emergencyRestore() {
  if (!gEmergencyArmed) return;
  // Cleared first, so that a second way out, such as the exit hook after a terminate, does not
  // restore twice.
  gEmergencyArmed = 0;
  if (gRestoreLength > 0) {
    std::size_t sent = 0;
    while (sent < gRestoreLength) {
      const ssize_t n = ::write(STDOUT_FILENO, gRestoreBytes + sent, gRestoreLength - sent);
      // An error or a write of nothing ends the loop; the tty modes are still put back below.
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
  }
  if (gHaveSavedTermios) ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
}

void wake() {
  // The pipe does not block: when it is full the byte is dropped, which loses nothing because the
  // unread bytes already wake poll().
  if (gWakePipe[1] >= 0) {
    const char byte = 's';
    [[maybe_unused]] const ssize_t n = ::write(gWakePipe[1], &byte, 1);
  }
}

// The terminal takes the first ending signal over: it is noted, the tone
// output's waits see it and the program comes back to the terminal, which
// restores itself and ends the process. A second one before that is left to
// the shared handler, which ends the process after the emergency restore.
bool deferToTerminal(int signalNumber) {
  if (gPendingSignal != 0) return false;
  gPendingSignal = signalNumber;
  noteStopRequest(signalNumber);
  wake();
  return true;
}

void restoreBeforeEnding(int) { emergencyRestore(); }

extern "C" void onResizeSignal(int) {
  // The write in wake() may change errno under the code that was interrupted.
  const int savedErrno = errno;
  gResizePending = 1;
  wake();
  errno = savedErrno;
}

extern "C" void restoreAtExit() { emergencyRestore(); }

void restoreOnTerminate() {
  emergencyRestore();
  if (gPreviousTerminate) gPreviousTerminate();
  std::abort();
}

}  // namespace

bool claimInstance() {
  bool expected = false;
  return gInstanceAlive.compare_exchange_strong(expected, true);
}

void releaseInstance() { gInstanceAlive = false; }

void saveTtyModes() { gHaveSavedTermios = ::tcgetattr(STDIN_FILENO, &gSavedTermios) == 0; }

void restoreTtyModes() {
  if (gHaveSavedTermios) ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
}

bool openWakePipe() { return ::pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) == 0; }

void closeWakePipe() {
  ::close(gWakePipe[0]);
  ::close(gWakePipe[1]);
  gWakePipe[0] = gWakePipe[1] = -1;
}

int wakePipeReadEnd() { return gWakePipe[0]; }

void drainWakePipe() {
  char buffer[64];
  // Ends when the empty pipe makes read() fail instead of blocking, which needs O_NONBLOCK from
  // openWakePipe.
  while (::read(gWakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

void setRestoreBytes(const std::string& bytes) {
  // Bytes beyond the 512 of the buffer are dropped.
  gRestoreLength = std::min(bytes.size(), sizeof gRestoreBytes);
  std::memcpy(gRestoreBytes, bytes.data(), gRestoreLength);
}

void Handlers::install() {
  gPendingSignal = 0;
  gResizePending = 0;
  ending_signals::InstallHandler();
  ending_signals::AddCleanup(restoreBeforeEnding);
  ending_signals::SetDeferral(deferToTerminal);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = onResizeSignal;
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, &previousResize_);
  // An atexit hook cannot be removed, so it is registered once per process; after disarm it does
  // nothing.
  if (!gExitHookInstalled) {
    std::atexit(restoreAtExit);
    gExitHookInstalled = true;
  }
  gPreviousTerminate = std::set_terminate(restoreOnTerminate);
  // Armed last, when all the hooks are in place.
  gEmergencyArmed = 1;
}

void disarm() { gEmergencyArmed = 0; }

void Handlers::uninstall() {
  ending_signals::SetDeferral(nullptr);
  ending_signals::RemoveCleanup(restoreBeforeEnding);
  sigaction(SIGWINCH, &previousResize_, nullptr);
  std::set_terminate(gPreviousTerminate);
}

int pendingSignal() { return gPendingSignal; }

int takePendingSignal() {
  const int pending = gPendingSignal;
  gPendingSignal = 0;
  return pending;
}

bool takeResize() {
  if (!gResizePending) return false;
  // Cleared before the caller resizes, so a SIGWINCH that comes during the redraw is kept for the
  // next call.
  gResizePending = 0;
  return true;
}

void endBySignal(int signalNumber) { ending_signals::EndBySignal(signalNumber); }

}  // namespace melotar::terminal_signals
