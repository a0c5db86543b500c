#include <gtest/gtest.h>

#include <set>

#include "common/Cp437.h"

namespace melotar {
namespace {

struct GlyphCase {
  int code;
  char32_t glyph;
};

TEST(Cp437, GlyphsOfControlCodesShadesBlocksAndSigns) {
  const GlyphCase cases[] = {
      {0, U' '},        {1, U'\u263A'},   {4, U'\u2666'},   {7, U'\u2022'},   {13, U'\u266A'},  {16, U'\u25BA'},
      {17, U'\u25C4'},  {24, U'\u2191'},  {27, U'\u2190'},  {31, U'\u25BC'},  {32, U' '},       {65, U'A'},
      {126, U'~'},      {127, U'\u2302'}, {128, U'\u00C7'}, {176, U'\u2591'}, {177, U'\u2592'}, {178, U'\u2593'},
      {179, U'\u2502'}, {196, U'\u2500'}, {201, U'\u2554'}, {205, U'\u2550'}, {219, U'\u2588'}, {220, U'\u2584'},
      {223, U'\u2580'}, {224, U'\u03B1'}, {227, U'\u03C0'}, {248, U'\u00B0'}, {249, U'\u2219'}, {250, U'\u00B7'},
      {254, U'\u25A0'}, {255, U' '},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(c.code)), c.glyph) << "code " << c.code;
  }
}

TEST(Cp437, EveryCodeHasAPrintableGlyphAndOnlyTheBlanksShareOne) {
  std::set<char32_t> seen;
  int blanks = 0;
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_FALSE(glyph < 0x20 || glyph == 0x7F) << "control character shown for code " << code;
    if (glyph == U' ') {
      ++blanks;
    } else {
      EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats a glyph";
    }
  }
  EXPECT_EQ(blanks, 3);  // 0, 32 and 255
}

TEST(Cp437, EveryGlyphMapsBackToItsByte) {
  for (int code = 1; code < 255; ++code) {
    const auto back = unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << "code " << code;
    EXPECT_EQ(*back, code);
  }
  EXPECT_FALSE(unicodeToCp437(U'\u20AC').has_value());  // euro sign: not in the code page
  EXPECT_FALSE(unicodeToCp437(U'\n').has_value());
}

TEST(Cp437, Utf8RoundTripOfAllBytesButTheExtraBlanks) {
  std::string bytes;
  for (int code = 1; code < 255; ++code) bytes += static_cast<char>(code);
  EXPECT_EQ(utf8ToCp437(cp437ToUtf8(bytes)), bytes);
  EXPECT_EQ(cp437ToUtf8("\x10 A\xdb"), "\u25BA A\u2588");
  EXPECT_EQ(cp437ToUtf8(std::string("\0\xff", 2)), "  ");
}

TEST(Cp437, MalformedOrForeignUtf8BecomesTheReplacement) {
  EXPECT_EQ(utf8ToCp437("a\xe2\x82\xac"
                        "b"),
            "a?b");  // euro sign
  EXPECT_EQ(utf8ToCp437("a\xe2\x96"
                        "b"),
            "a??b");  // truncated sequence
  EXPECT_EQ(utf8ToCp437("\xff", '_'), "_");
}

// One rule for well-formed UTF-8 (RFC 3629) behind every reader: the length
// of the sequence at the start, and what the CP437 conversion and the screen's
// file names make of the same bytes.
TEST(Cp437, Utf8ValidityIsOneRule) {
  const struct {
    std::string bytes;
    std::size_t length;  // of the sequence at the start, 0 when it is not UTF-8
  } cases[] = {
      {"A", 1},
      {"\x7f", 1},
      {"\xc3\xa9", 2},          // é
      {"\xc2\x9b", 2},          // U+009B, a control but well formed
      {"\xc0\x80", 0},          // overlong NUL
      {"\xc1\x81", 0},          // overlong "A"
      {"\xe0\x80\x80", 0},      // overlong three-byte form
      {"\xe0\xa0\x80", 3},      // U+0800, the first three-byte point
      {"\xed\x9f\xbf", 3},      // U+D7FF, just below the surrogates
      {"\xed\xa0\x80", 0},      // U+D800, a surrogate
      {"\xef\xbf\xbd", 3},      // U+FFFD
      {"\xf0\x8f\xbf\xbf", 0},  // overlong four-byte form
      {"\xf0\x9f\x8e\xb5", 4},  // U+1F3B5
      {"\xf4\x8f\xbf\xbf", 4},  // U+10FFFF, the last code point
      {"\xf4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xf5\x80\x80\x80", 0},
      {"\xe2\x82", 0},      // cut short
      {"\xe2\x28\xa1", 0},  // a continuation byte missing
      {"\x80", 0},          // a continuation byte alone
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8SequenceLength(c.bytes, 0), c.length) << testing::PrintToString(c.bytes);
    // Every byte after the first of a well-formed sequence continues it.
    for (std::size_t k = 1; k < c.length; ++k) EXPECT_TRUE(IsUtf8Continuation(c.bytes[k]));
    if (c.length > 0) {
      EXPECT_FALSE(IsUtf8Continuation(c.bytes[0])) << testing::PrintToString(c.bytes);
    }
    // The conversion and the file names agree: a well-formed sequence is one
    // character, anything else a replacement per byte.
    const std::string converted = utf8ToCp437(c.bytes, '_');
    EXPECT_EQ(converted.size(), c.length > 0 ? 1 : c.bytes.size()) << testing::PrintToString(c.bytes);
    if (c.length == 0) {
      EXPECT_EQ(converted.front(), '_') << testing::PrintToString(c.bytes);
      // A file name that is not UTF-8 is shown byte for byte.
      EXPECT_EQ(fileNameForScreen(c.bytes), c.bytes) << testing::PrintToString(c.bytes);
    }
  }
}

TEST(Cp437, FileNamesInUtf8ShowAsGlyphsAndOthersByteForByte) {
  const struct {
    const char* name;
    std::string shown;
  } cases[] = {
      {"plain.tun", "plain.tun"},
      {"Caf\xc3\xa9.tun", "Caf\x82.tun"},                // é has a glyph
      {"\xe6\xad\x8c.tun", "?.tun"},                     // a CJK character has none
      {"\xf0\x9f\x8e\xb5.tun", "?.tun"},                 // nor an emoji
      {"bad-\xff\xfe.tun", "bad-\xff\xfe.tun"},          // not UTF-8: the bytes
      {"Caf\xc3\xa9 \xe9.tun", "Caf\xc3\xa9 \xe9.tun"},  // mixed: not UTF-8 as a whole
  };
  for (const auto& c : cases) EXPECT_EQ(fileNameForScreen(c.name), c.shown) << c.name;
}

}  // namespace
}  // namespace melotar
