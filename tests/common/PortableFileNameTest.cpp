// Names the programs make copy onto FAT, exFAT and NTFS unchanged.
#include <gtest/gtest.h>

#include "common/PortableFileName.h"

namespace melotar {
namespace {

// The names run through one table because the rules combine. "CON ." becomes "CON_", so the
// trailing dot and blank go before the device name is matched, and "con.mp3" gets its underscore
// before the extension. "COM0" and "CONSOLE" stay as they are. The string with a NUL needs its
// explicit length of 20, or it would end before that byte.
TEST(PortableFileName, EachRuleOnAName) {
  struct Case {
    std::string given;
    std::string portable;
  };
  const Case cases[] = {
      {"Town", "Town"},
      {"20 End Game: maestro.mp3", "20 End Game_ maestro.mp3"},
      {"*KEWL* \"loud\" <a|b> why?", "_KEWL_ _loud_ _a_b_ why_"},
      {"AC/DC\\live", "AC_DC_live"},
      {std::string("tab\there\x7f line\nend\r\0", 20), "tab_here_ line_end__"},
      {".hidden", "_hidden"},
      {"..", "__"},
      {"-rf", "_rf"},
      {"trailing dots...", "trailing dots"},
      {"trailing blanks  ", "trailing blanks"},
      {"dot. blank .", "dot. blank"},
      {"CON", "CON_"},
      {"con.mp3", "con_.mp3"},
      {"Nul", "Nul_"},
      {"COM1.tun", "COM1_.tun"},
      {"lpt9", "lpt9_"},
      {"COM0", "COM0"},
      {"CONSOLE", "CONSOLE"},
      {"CON .", "CON_"},
      {"", "_"},
      {"...", "___"},
      {"caf\xc3\xa9 M\xc3\xbcsik", "caf\xc3\xa9 M\xc3\xbcsik"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(PortableFileName(c.given), c.portable);
  }
}

TEST(PortableFileName, CutToTheLimitBetweenUtf8SequencesAndNeverEndingInADot) {
  std::string name(1, 'a');
  for (int i = 0; i < 200; ++i) name += "\xc3\xbc";  // 401 bytes
  const std::string cut = PortableFileName(name);
  EXPECT_LE(cut.size(), kMostFileNameBytes);
  EXPECT_EQ(cut.size(), 255u);  // "a" and 127 whole two-byte letters
  // The input has 256 bytes, so the cut to 255 leaves a closing dot that must go too, giving 254.
  EXPECT_EQ(PortableFileName(std::string(254, 'x') + ".y"), std::string(254, 'x'));
  // Four bytes leave "abc " and the blank is dropped.
  EXPECT_EQ(PortableFileName("abc def", 4), "abc");
}

}  // namespace
}  // namespace melotar
