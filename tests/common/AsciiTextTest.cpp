// ASCII text rules: only ASCII letters change case, only blanks are trimmed.
#include <gtest/gtest.h>

#include "common/AsciiText.h"

namespace melotar {
namespace {

TEST(AsciiText, CaseChangesTouchOnlyAsciiLetters) {
  struct Case {
    std::string text;
    std::string upper;
    std::string lower;
  };
  const Case cases[] = {
      {"Tune.tun", "TUNE.TUN", "tune.tun"},
      {"@[`{", "@[`{", "@[`{"},                                         // the bytes beside the letters
      {"\x81\x9a\xe9", "\x81\x9a\xe9", "\x81\x9a\xe9"},                 // code page 437 letters
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9T\xc3\xa9", "\xc3\xa9t\xc3\xa9"},  // UTF-8
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(asciiUpperCase(c.text), c.upper) << c.text;
    EXPECT_EQ(asciiLowerCase(c.text), c.lower) << c.text;
  }
}

TEST(AsciiText, EqualIgnoringCase) {
  EXPECT_TRUE(equalIgnoringAsciiCase("frmOpen", "FRMOPEN"));
  EXPECT_TRUE(equalIgnoringAsciiCase("", ""));
  EXPECT_FALSE(equalIgnoringAsciiCase("frmOpen", "frmOpe"));
  EXPECT_FALSE(equalIgnoringAsciiCase("a", "b"));
  EXPECT_FALSE(equalIgnoringAsciiCase("@", "`"));  // 0x40 and 0x60 differ by the case bit only
}

// The C0 controls and DEL, nothing else: a tab is one, a blank, "~", the
// C1 range and code page 437 letters are not.
TEST(AsciiText, ControlBytesAreC0AndDelAndOnlyTheyAreReplaced) {
  const struct {
    char byte;
    bool control;
  } cases[] = {{'\x00', true}, {'\t', true},   {'\n', true},    {'\x1F', true},  {' ', false},
               {'~', false},   {'\x7F', true}, {'\x80', false}, {'\x9B', false}, {'\xFF', false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsAsciiControl(c.byte), c.control) << static_cast<int>(static_cast<unsigned char>(c.byte));
  }
  EXPECT_EQ(ReplaceAsciiControls(std::string("a\tb\x7F\x80\r\nc\0", 9), '_'), "a_b_\x80__c_");
  EXPECT_EQ(ReplaceAsciiControls("", '?'), "");
}

TEST(AsciiText, TrimBlanksDropsOnlyBlanks) {
  EXPECT_EQ(trimBlanks("  a b  "), "a b");
  EXPECT_EQ(trimBlanks("   "), "");
  EXPECT_EQ(trimBlanks(""), "");
  EXPECT_EQ(trimBlanks("\ta\t"), "\ta\t");
}

}  // namespace
}  // namespace melotar
