// Control bytes in text for the terminal turn into caret stand-ins; UTF-8
// and other bytes pass unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/VisibleText.h"

namespace melotar {
namespace {

TEST(VisibleTextTest, ControlBytesBecomeCaretStandIns) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain name.tun", "plain name.tun"},
      {"x\x1b]2;PWNED\a\x1b[2J.tun", "x^[]2;PWNED^G^[[2J.tun"},
      {std::string("nul\0tab\tcr\rlf\n", 14), "nul^@tab^Icr^Mlf^J"},
      {"del\x7f", "del^?"},
      {"Caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8e\xb5", "Caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8e\xb5"},
      {"csi \xc2\x9b"
       "2J",
       "csi M-^[2J"},  // U+009B in UTF-8
      {"raw \x9b"
       "2J \x85",
       "raw M-^[2J M-^E"},                     // C1 bytes that are not UTF-8
      {"latin \xe9 \xff", "latin \xe9 \xff"},  // not UTF-8 but no control
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleText(c.text), c.shown) << c.shown;
}

TEST(VisibleTextTest, NoByteBelowBlankReachesTheOutputButTheLineEnd) {
  std::string every;
  for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  PrintVisibleLine(out, every);
  std::rewind(out);
  std::string written;
  for (int c; (c = std::fgetc(out)) != EOF;) written += static_cast<char>(c);
  std::fclose(out);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), '\n');
  written.pop_back();
  for (char c : written) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 && byte != 0x7f && (byte < 0x80 || byte > 0x9f)) << int(byte);
  }
}

}  // namespace
}  // namespace melotar
