#pragma once
// tunemine's one place for run-time errors: an empty line, then a message
// chosen by the error number, then foreground 7.
#include <string>

#include "tunemine/Console.h"

namespace melotar {

inline constexpr int kInternalErrorNumber = 51;

// "Error: Bad filename." for 52 ... "Internal error 70 " for a number
// without a message of its own.
std::string TunemineErrorMessage(int errorNumber);

void ReportTunemineError(Console& console, int errorNumber);

}  // namespace melotar
