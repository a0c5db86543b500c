#pragma once
// The player's one place for run-time errors and the texts it leaves on the
// normal screen when it ends.
#include <exception>
#include <string>
#include <vector>

#include "common/RunTimeError.h"

namespace melotar {

// "Input past end of file (error 62) in songs.tun": the standard message,
// the error's number and where it happened.
std::string DescribeRunTimeError(const RunTimeError& error);

// The lines printed after the terminal is restored: the report of the error
// and the farewell. Any other exception is reported by its own text.
std::vector<std::string> ErrorReport(const std::exception& error);

// "Thank you for using JUKEBOX v2.2."
std::string FarewellLine();

}  // namespace melotar
