/*
 * Checks the text form of numbers: a leading place that holds a blank or a minus sign, at most
 * sixteen significant digits, no zero before the point, and a D exponent where plain digits do not
 * suffice. numberText gives that form and plainDecimal gives it without the blank. Integers and
 * doubles are tested apart because they take different overloads.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "common/NumberText.h"

namespace melotar {
namespace {

// LLONG_MIN is in the table because its magnitude does not fit in a long long, so simply negating
// the value would overflow.
TEST(NumberText, IntegersHaveASignPlace) {
  const struct {
    long long value;
    const char* text;
    const char* plain;
  } cases[] = {{0, " 0", "0"},
               {7, " 7", "7"},
               {-7, "-7", "-7"},
               {500, " 500", "500"},
               {-32768, "-32768", "-32768"},
               {LLONG_MAX, " 9223372036854775807", "9223372036854775807"},
               {LLONG_MIN, "-9223372036854775808", "-9223372036854775808"}};
  for (const auto& c : cases) {
    EXPECT_EQ(numberText(c.value), c.text) << c.value;
    EXPECT_EQ(plainDecimal(c.value), c.plain) << c.value;
  }
  // Narrower integer types take the integer form, not the double one.
  EXPECT_EQ(numberText(static_cast<std::int16_t>(-12)), "-12");
  EXPECT_EQ(numberText(42), " 42");
  EXPECT_EQ(numberText(static_cast<unsigned>(3)), " 3");
}

TEST(NumberText, DoublesKeepSixteenSignificantDigits) {
  const struct {
    double value;
    // 1e15 has sixteen digits and is written out, while 1e16 needs seventeen and turns to the D
    // form. Small values follow suit: 1e-5 stays .00001, but 1/3000 would need nineteen decimals
    // to show its sixteen digits. Negative zero shows no minus.
    const char* text;
  } cases[] = {
      {100.0 / 3, " 33.33333333333334"},
      {50.0, " 50"},
      {100.0, " 100"},
      {2.0 / 3, " .6666666666666666"},
      {1.0 / 321 * 100, " .3115264797507788"},
      {0.5, " .5"},
      {-0.5, "-.5"},
      {-2.25, "-2.25"},
      {0.0, " 0"},
      {-0.0, " 0"},
      {1.0 / 3, " .3333333333333333"},
      {0.001, " .001"},
      {123456789.125, " 123456789.125"},
      {1e15, " 1000000000000000"},
      {1e16, " 1D+16"},
      {-2.5e20, "-2.5D+20"},
      {1.0 / 3000, " 3.333333333333333D-04"},
      {1.5e-20, " 1.5D-20"},
      {1e-5, " .00001"},
      {0.1 + 0.2, " .3"},  // 0.30000000000000004 at 17 digits
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

// The six characters include the sign place and are cut, not rounded: two thirds gives " .6666",
// not " .6667". A shorter text such as " 50" comes back whole.
TEST(NumberText, PercentagesGiveTheirFirstSixCharacters) {
  const struct {
    double percent;
    const char* shown;
  } cases[] = {{1.0 / 3 * 100, " 33.33"}, {50.0, " 50"}, {2.0 / 3, " .6666"}, {1.0 / 321 * 100, " .3115"}};
  for (const auto& c : cases) EXPECT_EQ(numberText(c.percent).substr(0, 6), c.shown) << c.percent;
}

TEST(NumberText, PlainDecimalDropsOnlyTheSignPlace) {
  EXPECT_EQ(plainDecimal(100.0 / 3), "33.33333333333334");
  EXPECT_EQ(plainDecimal(0.25), ".25");
  EXPECT_EQ(plainDecimal(-0.25), "-.25");
  EXPECT_EQ(plainDecimal(64.0), "64");
  EXPECT_EQ(plainDecimal(1e16), "1D+16");
}

}  // namespace
}  // namespace melotar
