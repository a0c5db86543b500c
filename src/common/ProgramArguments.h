#pragma once
// The command line of the interactive programs: a few operands, --help and
// --version. Without arguments every program starts as it always has.
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace melotar {

inline constexpr int kExitUsage = 2;  // a command line that was not understood

// The second line of every program's --version.
inline constexpr char kLicenceLine[] =
    "Free software under the MIT licence; it comes with no warranty. See /usr/share/doc/melotar/copyright.";

enum class ArgumentsAction { Run, ShowHelp, ShowVersion, Refuse };

struct ProgramArguments {
  ArgumentsAction action = ArgumentsAction::Run;
  std::vector<std::string> operands;
  std::string refusal;  // for Refuse: what was not understood, one line
};

// Reads argv: "--help" or "-h", "--version", "--" (every later argument is
// an operand), other arguments that begin with "-" are refused (a lone "-"
// is an operand), and so are more than `maxOperands` operands.
ProgramArguments ParseProgramArguments(int argc, const char* const* argv, std::size_t maxOperands);

struct ProgramHelp {
  std::string_view program;  // "jukebox"
  std::string_view usage;    // the words after the program's name: "[DIR | FILE.TUN]"
  std::string_view text;     // what the program does, its operands, where to read more
};

// Answers --help and --version on `out` and a refusal on `err` (one line),
// and gives the exit status; -1 when the program is to run.
int AnswerProgramArguments(const ProgramArguments& arguments, const ProgramHelp& help, std::ostream& out,
                           std::ostream& err);

}  // namespace melotar
