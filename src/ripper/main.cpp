// tunemine: extracts the music of a ZZT world file into a TUN file. It asks
// its questions on the console; answers may also be piped in, one a line.
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "ripper/Console.h"
#include "ripper/Dialogue.h"

namespace {

// Ctrl+C in the middle of a question must not leave the terminal yellow.
extern "C" void restoreTerminalAndExit(int signalNumber) {
  constexpr char kReset[] = "\x1b[0m\n";
  [[maybe_unused]] const auto ignored = ::write(STDOUT_FILENO, kReset, sizeof kReset - 1);
  ::_exit(128 + signalNumber);
}

}  // namespace

int main() {
  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  const bool inputIsTerminal = ::isatty(STDIN_FILENO) == 1;
  if (terminal) {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signalNumber, restoreTerminalAndExit);
  }
  melotar::Console console(std::cin, std::cout, {.terminal = terminal, .echoAnswers = !(terminal && inputIsTerminal)});
  melotar::TunemineEnvironment environment{
      .dateAndTime = melotar::LocalDateAndTime,
      .steadyClock = [] { return std::chrono::steady_clock::now(); },
  };
  const int status = melotar::RunTunemine(console, environment);
  console.restore();
  return status;
}
