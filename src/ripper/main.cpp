// tunemine: extracts the music of a ZZT world file into a TUN file. It asks
// its questions on the console; answers may also be piped in, one a line.
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "platform/TerminalType.h"
#include "ripper/Console.h"
#include "ripper/Dialogue.h"

namespace {

// Ctrl+C in the middle of a question must not leave the terminal yellow.
extern "C" void restoreColoursAndExit(int signalNumber) {
  constexpr char kReset[] = "\x1b[0m\n";
  [[maybe_unused]] const auto ignored = ::write(STDOUT_FILENO, kReset, sizeof kReset - 1);
  ::_exit(128 + signalNumber);
}

int terminalColumns() {
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace

int main() {
  const bool outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  const bool inputIsTerminal = ::isatty(STDIN_FILENO) == 1;
  // A terminal that cannot place the cursor gets the plain text of a pipe.
  const melotar::TerminalTraits traits = outputIsTerminal ? melotar::TerminalTraitsOf() : melotar::TerminalTraits{};
  const bool terminal = traits.cursorAddressing;
  const bool colours = terminal && traits.colours >= 8 && !melotar::NoColourRequested();
  if (colours) {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signalNumber, restoreColoursAndExit);
  }
  melotar::Console console(std::cin, std::cout,
                           {.terminal = terminal,
                            .colours = colours,
                            .echoAnswers = !(outputIsTerminal && inputIsTerminal),
                            .columns = terminal ? terminalColumns() : 80});
  melotar::TunemineEnvironment environment{
      .dateAndTime = melotar::LocalDateAndTime,
      .steadyClock = [] { return std::chrono::steady_clock::now(); },
  };
  const int status = melotar::RunTunemine(console, environment);
  console.restore();
  return status;
}
