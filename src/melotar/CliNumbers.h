#pragma once
// The one rule for the numbers of the command line: plain decimal digits
// ("48000", and for a decimal option "7.5"), within the option's range.
// Signs, exponents, hexadecimal, "nan", "inf" and an empty value are refused
// alike, as a usage error that names the option, the value and the range.
#include <cstdint>
#include <string>
#include <vector>

namespace melotar {

// A whole number from `least` to `most`. Throws UsageError.
std::int64_t WholeOption(const std::string& option, const std::string& text, std::int64_t least, std::int64_t most);

// A number with an optional fraction from `least` to `most`. Throws UsageError.
double DecimalOption(const std::string& option, const std::string& text, double least, double most);

// The song numbers of -s values, each a list of numbers and ranges
// ("1-3,7"), in the order given; a range runs upwards. Throws UsageError.
std::vector<std::int32_t> SongSelection(const std::vector<std::string>& values);

}  // namespace melotar
