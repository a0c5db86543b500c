/*
 * Pins the byte strings that stand for keys, and the functions that build, recognise and name
 * them. Extended keys are a zero byte followed by a scan code, so the expected values are built by
 * a helper that keeps the zero.
 */
#include <gtest/gtest.h>

#include "terminal/Keys.h"

namespace melotar::keys {
namespace {

// The initializer list gives a string of two bytes; a plain literal would end at its leading zero.
std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

TEST(Keys, ExtendedKeysCarryTheirDosScanCodes) {
  const struct {
    std::string_view key;
    int scan;
  } cases[] = {
      {kUp, 0x48},       {kDown, 0x50},      {kLeft, 0x4B},     {kRight, 0x4D},   {kHome, 0x47},
      {kEnd, 0x4F},      {kPgUp, 0x49},      {kPgDn, 0x51},     {kInsert, 0x52},  {kDelete, 0x53},
      {kShiftTab, 0x0F}, {kF1, 0x3B},        {kF10, 0x44},      {kF11, 0x85},     {kF12, 0x86},
      {kCtrlLeft, 0x73}, {kCtrlRight, 0x74}, {kCtrlHome, 0x77}, {kCtrlEnd, 0x75},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(c.key), ext(c.scan)) << keyName(c.key);
    EXPECT_TRUE(isExtended(c.key)) << keyName(c.key);
  }
  // The explicit length 2 keeps the leading zero. 'H' is 0x48 and 'S' is 0x53, so these agree with
  // the table above.
  EXPECT_EQ(std::string(kUp), std::string("\0H", 2));
  EXPECT_EQ(std::string(kDelete), std::string("\0S", 2));
  EXPECT_EQ(kEnter, "\r");
  EXPECT_EQ(kEsc, "\x1b");
  EXPECT_EQ(kBackspace, "\b");
  EXPECT_FALSE(isExtended(kEsc));
}

TEST(Keys, FunctionKeysByNumber) {
  EXPECT_EQ(functionKey(1), std::string(kF1));
  // F1 to F10 run on from 0x3B, so F5 is 0x3B + 4 = 0x3F; F11 and F12 sit apart at 0x85 and 0x86.
  EXPECT_EQ(functionKey(5), ext(0x3F));
  EXPECT_EQ(functionKey(10), std::string(kF10));
  EXPECT_EQ(functionKey(11), std::string(kF11));
  EXPECT_EQ(functionKey(12), std::string(kF12));
  EXPECT_EQ(functionKey(0), "");
  EXPECT_EQ(functionKey(13), "");
}

TEST(Keys, AltLettersAndDigitsFollowTheKeyboardRows) {
  const struct {
    char letter;
    int scan;
  } cases[] = {{'Q', 0x10}, {'P', 0x19}, {'A', 0x1E}, {'L', 0x26}, {'Z', 0x2C}, {'M', 0x32},
               {'F', 0x21}, {'O', 0x18}, {'X', 0x2D}, {'1', 0x78}, {'9', 0x80}, {'0', 0x81}};
  for (const auto& c : cases) {
    EXPECT_EQ(altKey(c.letter), ext(c.scan)) << c.letter;
    EXPECT_EQ(altLetter(ext(c.scan)), c.letter) << c.letter;
  }
  EXPECT_EQ(altKey('f'), altKey('F'));
  for (char letter = 'A'; letter <= 'Z'; ++letter) EXPECT_EQ(altLetter(altKey(letter)), letter);
  EXPECT_EQ(altKey('-'), "");
  // Up is extended but no Alt key, and "A" is not extended at all; both give no letter.
  EXPECT_FALSE(altLetter(kUp).has_value());
  EXPECT_FALSE(altLetter("A").has_value());
}

TEST(Keys, NamesForMessages) {
  EXPECT_EQ(keyName(kUp), "Up");
  EXPECT_EQ(keyName(kF12), "F12");
  EXPECT_EQ(keyName(altKey('x')), "Alt+X");
  EXPECT_EQ(keyName("a"), "'a'");
  EXPECT_EQ(keyName("\x07"), "0x07");
  // An extended key without a name shows both of its bytes.
  EXPECT_EQ(keyName(ext(0x99)), "0x00 0x99");
  EXPECT_EQ(keyName(""), "none");
}

}  // namespace
}  // namespace melotar::keys
