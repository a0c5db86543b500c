#pragma once
// melotar's --help in the layout every program's help has (HelpLayout.h),
// made from the commands and options the parser knows.
#include <CLI/CLI.hpp>
#include <string>

namespace melotar {

// The help of `command`, or of the whole program for the top-level app.
// `usage` is what follows the program's name on the usage line.
std::string CommandHelp(CLI::App& command, const std::string& usage);

}  // namespace melotar
