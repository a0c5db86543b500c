/*
 * Splits command-line handling in two: parsing only records an action, operands and a refusal
 * text, and answering does the printing and picks the exit status. A caller parses first, passes
 * the result on, and continues with the operands only when the answer is -1.
 */
#include "common/ProgramArguments.h"

#include "common/HelpLayout.h"
#include "common/Version.h"
#include "common/VisibleText.h"

namespace melotar {

ProgramArguments ParseProgramArguments(int argc, const char* const* argv, std::size_t maxOperands) {
  ProgramArguments parsed;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // The size test comes before front(), so an empty argument is never indexed and, like a lone
    // "-", counts as an operand.
    if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
      if (argument == "--") {
        optionsEnded = true;
      } else if (argument == "--help" || argument == "-h") {
        // The first deciding argument wins and the rest go unread: "--help --bogus" shows help,
        // "--bogus --help" is refused.
        parsed.action = ArgumentsAction::ShowHelp;
        return parsed;
      } else if (argument == "--version") {
        parsed.action = ArgumentsAction::ShowVersion;
        return parsed;
      } else {
        parsed.action = ArgumentsAction::Refuse;
        parsed.refusal = "unknown option '" + std::string(argument) + "'";
        return parsed;
      }
      continue;
    }
    // Tested before adding, so operands never exceeds the limit. With a limit of 1, "a b" is
    // refused at "b", which the message quotes.
    if (parsed.operands.size() == maxOperands) {
      parsed.action = ArgumentsAction::Refuse;
      parsed.refusal = "too many arguments, from '" + std::string(argument) + "' on";
      return parsed;
    }
    parsed.operands.emplace_back(argument);
  }
  return parsed;
}

int AnswerProgramArguments(const ProgramArguments& arguments, const ProgramHelp& help, std::ostream& out,
                           std::ostream& err) {
  switch (arguments.action) {
    case ArgumentsAction::Run: return -1;
    case ArgumentsAction::ShowHelp:
      out << HelpText({.usage = std::string(help.program) + " " + std::string(help.usage),
                       .description = std::string(help.text),
                       .sections = {{"Options", {HelpOptionRow(), VersionOptionRow()}}},
                       .footer = {}});
      out.flush();
      return 0;
    case ArgumentsAction::ShowVersion:
      out << help.program << " " << kMelotarVersion << "\n" << kLicenceLine << "\n";
      out.flush();
      return 0;
    case ArgumentsAction::Refuse:
      // The refusal quotes what was typed, which may hold escape sequences.
      err << help.program << ": " << VisibleText(arguments.refusal) << " (see " << help.program << " --help)\n";
      err.flush();
      return kExitUsage;
  }
  // Reached only if action holds a value outside the enumerators.
  return kExitUsage;
}

}  // namespace melotar
