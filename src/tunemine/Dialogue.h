#pragma once
// tunemine from start to end: the four questions, the conversion with its
// progress line, and the closing words; every failure goes to the error
// routine.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tunemine/Console.h"
#include "tunemine/ProgressLine.h"

namespace melotar {

struct TunemineEnvironment {
  // The current date as MM-DD-YYYY and time of day as HH:MM:SS.
  std::function<std::pair<std::string, std::string>()> dateAndTime;
  SteadyClock steadyClock;
};

// Exit status of the program.
inline constexpr int kTunemineDone = 0;    // converted, or cancelled by the user
inline constexpr int kTunemineFailed = 1;  // no world file, or a run-time error

// Answers given on the command line: each one given is shown after its
// question instead of being asked (a comma is no reason to ask again then).
struct GivenAnswers {
  std::optional<std::string> world;
  std::optional<std::string> output;
  std::optional<std::string> setName;
  std::optional<std::int32_t> minimumLineLength;
};

int RunTunemine(Console& console, const TunemineEnvironment& environment, const GivenAnswers& given = {});

// A whole number with an optional sign, within 32 bits; nullopt otherwise.
std::optional<std::int32_t> ParseWholeNumber(std::string_view answer);

}  // namespace melotar
