#pragma once
// One line of text for a failure, as the command line shows it on stderr.
#include <stdexcept>
#include <string>

#include "common/RunTimeError.h"

namespace melotar {

// A failure worded as its whole line, "<path>: <what was wrong>".
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "<where>: <message>", with a hint where the user can do something about it
// ("file already exists (use --force to overwrite)").
std::string ErrorLine(const RunTimeError& error);

// The line of the failure being handled: ErrorLine for a RunTimeError, the
// message of a Refusal or of a value refused (std::invalid_argument); any
// other exception goes on as it was. Only for use inside a catch block.
std::string CaughtFailureLine();

}  // namespace melotar
