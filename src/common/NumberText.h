#pragma once
// Numbers turned into text the way the DOS programs printed them: a leading
// blank for a value that is not negative (its sign place) and a minus sign
// otherwise, no zero before the decimal point of a value below 1, and a
// decimal point only when the value has a fraction. Doubles keep up to 16
// significant digits; a value whose fixed form would need more than 16 digits
// is written in exponent form with a "D" ("1D+16", " 3.5D-20").
//
//   numberText(12) == " 12"        numberText(-3) == "-3"
//   numberText(100.0 / 3) == " 33.33333333333334"
//   numberText(2.0 / 3) == " .6666666666666666"
//   plainDecimal(12) == "12"       plainDecimal(-0.5) == "-.5"
#include <concepts>
#include <string>

namespace melotar {

std::string integerText(long long value);
std::string numberText(double value);

template <std::integral Integer>
std::string numberText(Integer value) {
  return integerText(static_cast<long long>(value));
}

// The same text without its blanks (the sign place of a non-negative value).
std::string plainDecimal(double value);

template <std::integral Integer>
std::string plainDecimal(Integer value) {
  return std::to_string(static_cast<long long>(value));
}

// A playing time as the players show it: "m:ss", "h:mm:ss" from an hour
// on, whole seconds (a part of a second not yet whole is not shown).
std::string MinutesAndSeconds(double seconds);

}  // namespace melotar
