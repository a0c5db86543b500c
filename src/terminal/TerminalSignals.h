#pragma once
// What puts a real terminal back when the program is ended from outside: the
// signal handlers, the exit and std::terminate hooks, the saved tty modes and
// the prepared restore bytes. Handlers can only reach process-wide state, so
// that state lives in TerminalSignals.cpp; one terminal at a time owns it.
//
// An ending signal (Ctrl+C, SIGTERM, SIGHUP, SIGQUIT) is only noted (a flag
// and a byte down the wake pipe); the terminal restores itself at its next
// call and then ends the process by endBySignal. A second signal before that
// restores from the handler (tcsetattr and one write, both async-signal-safe)
// and ends the process at once.
#include <signal.h>

#include <array>
#include <string>

namespace melotar::terminal_signals {

// Claims the one terminal the process may have; false when one exists.
bool claimInstance();
void releaseInstance();

// Saves the tty modes of stdin, to put back on restore.
void saveTtyModes();
void restoreTtyModes();

// The pipe a handler writes to, so that a terminal waiting in poll() wakes.
bool openWakePipe();
void closeWakePipe();
int wakePipeReadEnd();
void drainWakePipe();

// The bytes that put the terminal back (normal screen, cursor, mouse off),
// sent by the emergency restore in one write().
void setRestoreBytes(const std::string& bytes);

// The terminal's part in the ending signals' shared handler (EndingSignals.h),
// the handler of SIGWINCH, and the exit and terminate hooks; uninstall puts
// the previous ones back. The emergency restore is armed by install and
// disarmed by disarm(), which a terminal calls as soon as it starts restoring
// itself.
class Handlers {
 public:
  void install();
  void uninstall();

 private:
  struct sigaction previousResize_ {};
};

void disarm();

// The ending signal noted (0 for none); take clears it.
int pendingSignal();
int takePendingSignal();
// Whether SIGWINCH came since the last call, cleared.
bool takeResize();

// Ends the process the way the signal would by its default action, after the
// shared handler's cleanups.
[[noreturn]] void endBySignal(int signalNumber);

}  // namespace melotar::terminal_signals
