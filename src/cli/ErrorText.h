#pragma once
// One line of text for a failure, as the command line shows it on stderr.
#include <string>

#include "common/RunTimeError.h"

namespace melotar::cli {

// "<where>: <message>", with a hint where the user can do something about it
// ("file already exists (use --force to overwrite)").
std::string ErrorLine(const RunTimeError& error);

}  // namespace melotar::cli
