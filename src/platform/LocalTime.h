#pragma once
// The date and time of day from the system clock, in local time.
#include <string>
#include <utility>

namespace melotar {

// The date and time of day now, in local time, as MM-DD-YYYY and HH:MM:SS
// (the form TUN headers write them in).
std::pair<std::string, std::string> LocalDateAndTime();

}  // namespace melotar
