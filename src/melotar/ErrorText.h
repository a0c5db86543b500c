#pragma once
// One line of text for a failure, as the command line shows it on stderr.
#include <stdexcept>
#include <string>

#include "common/RunTimeError.h"

namespace melotar::cli {

// A failure worded as its whole line, "<path>: <what was wrong>".
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "<where>: <message>", with a hint where the user can do something about it
// ("file already exists (use --force to overwrite)").
std::string ErrorLine(const RunTimeError& error);

}  // namespace melotar::cli
