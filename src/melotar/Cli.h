#pragma once
// The `melotar` command line: subcommands info, render, line and extract,
// each with --help and --version. Failures are one line on stderr and a
// non-zero exit code.
#include <ostream>

#include "common/ProgramArguments.h"

namespace melotar {

// Exit codes: 0 done, 1 a command failed (or some worlds did), 2 a usage
// error (kExitUsage, shared with the other programs' arguments).
inline constexpr int kExitFailure = 1;

// Parses and runs one command line. `out` and `err` stand for stdout and
// stderr; progress bars appear only when stderr is a terminal.
int RunMelotar(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace melotar
