/*
 * Prints doubles by letting snprintf round to 16 significant digits, then taking the digits and
 * the exponent from its output and laying them out again in fixed or exponent form. The choice
 * depends on how many digits the fixed form would need. Integers skip all this and only gain the
 * sign place.
 */
#include "common/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace melotar {

namespace {

// A double keeps this many significant digits in text.
constexpr int kSignificantDigits = 16;

std::string signPlace(bool negative) { return negative ? "-" : " "; }

// Digits in fixed form of a value d.ddd x 10^exponent with `digitCount`
// significant digits: the integer digits plus the zeros after the point.
int fixedFormDigits(int exponent, int digitCount) {
  // 1E15 needs 16 digits and stays fixed; 1E16 needs 17 and becomes "1D+16".
  if (exponent >= 0) return std::max(exponent + 1, digitCount);
  return -exponent - 1 + digitCount;
}

std::string fixedForm(const std::string& digits, int exponent) {
  std::string text;
  if (exponent >= 0) {
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) {
      // Puts back zeros that numberText stripped: 1200 arrives as "12" with exponent 3 and gets
      // two.
      text = digits + std::string(integerDigits - digits.size(), '0');
    } else {
      text = digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
    }
  } else {
    text = "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return text;
}

std::string exponentForm(const std::string& digits, int exponent) {
  std::string text = digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  char exponentText[16];
  std::snprintf(exponentText, sizeof exponentText, "D%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return text + exponentText;
}

}  // namespace

std::string integerText(long long value) {
  if (value < 0) return std::to_string(value);
  return " " + std::to_string(value);
}

std::string numberText(double value) {
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : " Inf";
  // Catches negative zero too, which prints without a minus sign.
  if (value == 0) return " 0";
  const bool negative = value < 0;
  // "%.15e" gives exactly 16 significant digits, correctly rounded.
  char scientific[40];
  std::snprintf(scientific, sizeof scientific, "%.*e", kSignificantDigits - 1, std::fabs(value));
  std::string mantissa(scientific);
  const auto e = mantissa.find('e');
  // Read from the rounded text, so a carry such as 9.99... to 10 is already counted in the
  // exponent.
  const int exponent = std::atoi(mantissa.c_str() + e + 1);
  // Joins the digit before the point to those after it, leaving the point out:
  // "1.250000000000000e+02" gives "1250000000000000", later trimmed to "125".
  std::string digits = mantissa.substr(0, 1) + mantissa.substr(2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int digitCount = static_cast<int>(digits.size());
  const bool fixed = fixedFormDigits(exponent, digitCount) <= kSignificantDigits;
  return signPlace(negative) + (fixed ? fixedForm(digits, exponent) : exponentForm(digits, exponent));
}

std::string plainDecimal(double value) {
  std::string text = numberText(value);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

std::string MinutesAndSeconds(double seconds) {
  // Negative times count as 0, and the cast drops the fraction: 3725.9 becomes 3725, shown as
  // "1:02:05".
  const auto whole = static_cast<long long>(std::max(seconds, 0.0));
  const long long hours = whole / 3600;
  const long long minutes = whole / 60 % 60;
  char text[32];
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", hours, minutes, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", minutes, whole % 60);
  }
  return text;
}

}  // namespace melotar
