// tunemine: extracts the music of a ZZT world file into a TUN file. It asks
// its questions on the console; answers may also be piped in, one a line.
#include <iostream>
#include <optional>
#include <string>

#include "common/AsciiText.h"
#include "common/ProgramArguments.h"
#include "common/VisibleText.h"
#include "platform/EndingSignals.h"
#include "platform/LocalTime.h"
#include "platform/StandardOutput.h"
#include "platform/StandardStreams.h"
#include "platform/TemporaryFiles.h"
#include "terminal/TerminalType.h"
#include "tunemine/Console.h"
#include "tunemine/Dialogue.h"

namespace {

constexpr melotar::ProgramHelp kHelp{"tunemine", "[WORLD [OUT [SET-NAME [MIN-LENGTH]]]]",
                                     "Extracts the \"#play\" music lines of a ZZT world file into a TUN file.\n"
                                     "It asks for the world, the TUN file to write, a set name and the minimum\n"
                                     "music line length (0 or Enter: 6); answers given as arguments are not\n"
                                     "asked, so with all four it runs without a question. Answers may also be\n"
                                     "piped in, one a line. More: man tunemine.\n"};

constexpr std::size_t kAnswerCount = 4;

// Ctrl+C in the middle of a question must not leave the terminal yellow.
void resetColours(int) { melotar::WriteToStandardOutputNow("\x1b[0m\n"); }

// An unknown width must not reach Console as 0: its tracking would then count a new row for every
// character.
int terminalColumns() {
  const int columns = melotar::TerminalColumns(melotar::StandardStream::Output);
  return columns > 0 ? columns : 80;
}

int RunProgram(int argc, char** argv) {
  const auto arguments = melotar::ParseProgramArguments(argc, argv, kAnswerCount);
  // A negative status means there is nothing to answer and the program goes on; any other value is
  // the exit status.
  if (const int status = melotar::AnswerProgramArguments(arguments, kHelp, std::cout, std::cerr); status >= 0) {
    return status;
  }
  const auto& operands = arguments.operands;
  melotar::GivenAnswers given;
  // Operands fill the answers from the left, so with two of them the set name and the length are
  // still asked.
  if (!operands.empty()) given.world = operands[0];
  if (operands.size() > 1) given.output = operands[1];
  if (operands.size() > 2) given.setName = operands[2];
  if (operands.size() > 3) {
    // An empty optional means "ask", so a text that does not parse has to stop the program here;
    // otherwise the question would appear despite the argument. A 0 passes and later becomes 6.
    given.minimumLineLength = melotar::ParseWholeNumber(melotar::trimBlanks(operands[3]));
    if (!given.minimumLineLength) {
      std::cerr << "tunemine: MIN-LENGTH '" << melotar::VisibleText(operands[3])
                << "': must be a whole number (see tunemine --help)\n";
      return melotar::kExitUsage;
    }
  }
  // Ctrl+C during a conversion removes the unfinished file; the old one stays.
  melotar::InstallTemporaryFileCleanup();
  const bool outputIsTerminal = melotar::IsTerminal(melotar::StandardStream::Output);
  const bool inputIsTerminal = melotar::IsTerminal(melotar::StandardStream::Input);
  // A terminal that cannot place the cursor gets the plain text of a pipe.
  const melotar::TerminalTraits traits = outputIsTerminal ? melotar::TerminalTraitsOf() : melotar::TerminalTraits{};
  const bool terminal = traits.cursorAddressing;
  // Colours need at least the eight basic ones, and the user can turn them off while cursor moves
  // stay in use.
  const bool colours = terminal && traits.colours >= 8 && !melotar::NoColourRequested();
  // The reset writes an escape code, so it is registered only where colours are in use.
  if (colours) {
    melotar::ending_signals::AddCleanup(resetColours);
    melotar::ending_signals::InstallHandler();
  }
  // The terminal's own echo serves only when both ends are terminals. With piped input nothing is
  // echoed, and with redirected output the echo would be missing from the text written, so Console
  // writes the answers itself.
  melotar::Console console(std::cin, std::cout,
                           {.terminal = terminal,
                            .colours = colours,
                            .echoAnswers = !(outputIsTerminal && inputIsTerminal),
                            .columns = terminal ? terminalColumns() : 80});
  melotar::TunemineEnvironment environment{
      .dateAndTime = melotar::LocalDateAndTime,
      .steadyClock = [] { return std::chrono::steady_clock::now(); },
  };
  const int status = melotar::RunTunemine(console, environment, given);
  // Needed after failures as well: the error routine leaves foreground 7 set, not the terminal's
  // own colours.
  console.restore();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Created before anything is written; its Finish receives the program's status and returns the
  // one the process ends with.
  melotar::CheckedStandardOutput standardOutput;
  const int status = RunProgram(argc, argv);
  return standardOutput.Finish("tunemine", status, std::cerr);
}
