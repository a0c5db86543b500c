/*
 * Translates between CP437 bytes, Unicode code points and UTF-8 text through one glyph table.
 * Going to Unicode, the byte indexes the table directly; going back, a copy of the table sorted by
 * code point at compile time is searched by halves. The string conversions are built on these
 * look-ups, and the UTF-8 reader asks utf8SequenceLength first, so only well-formed sequences
 * reach the bit decoding. Nothing here keeps state between calls.
 */
#include "common/Cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace melotar {

namespace {

// Glyphs of the CP437 bytes, in byte order. 0 and 255 are shown as blanks.
constexpr std::array<char32_t, 256> kGlyphs = {
    // 0x00-0x0F: blank, faces, card suits, bullets, gender signs, notes, sun
    0x0020,
    0x263A,
    0x263B,
    0x2665,
    0x2666,
    0x2663,
    0x2660,
    0x2022,
    0x25D8,
    0x25CB,
    0x25D9,
    0x2642,
    0x2640,
    0x266A,
    0x266B,
    0x263C,
    // 0x10-0x1F: triangles, arrows, pilcrow, section sign
    0x25BA,
    0x25C4,
    0x2195,
    0x203C,
    0x00B6,
    0x00A7,
    0x25AC,
    0x21A8,
    0x2191,
    0x2193,
    0x2192,
    0x2190,
    0x221F,
    0x2194,
    0x25B2,
    0x25BC,
    // 0x20-0x7E: ASCII
    0x0020,
    0x0021,
    0x0022,
    0x0023,
    0x0024,
    0x0025,
    0x0026,
    0x0027,
    0x0028,
    0x0029,
    0x002A,
    0x002B,
    0x002C,
    0x002D,
    0x002E,
    0x002F,
    0x0030,
    0x0031,
    0x0032,
    0x0033,
    0x0034,
    0x0035,
    0x0036,
    0x0037,
    0x0038,
    0x0039,
    0x003A,
    0x003B,
    0x003C,
    0x003D,
    0x003E,
    0x003F,
    0x0040,
    0x0041,
    0x0042,
    0x0043,
    0x0044,
    0x0045,
    0x0046,
    0x0047,
    0x0048,
    0x0049,
    0x004A,
    0x004B,
    0x004C,
    0x004D,
    0x004E,
    0x004F,
    0x0050,
    0x0051,
    0x0052,
    0x0053,
    0x0054,
    0x0055,
    0x0056,
    0x0057,
    0x0058,
    0x0059,
    0x005A,
    0x005B,
    0x005C,
    0x005D,
    0x005E,
    0x005F,
    0x0060,
    0x0061,
    0x0062,
    0x0063,
    0x0064,
    0x0065,
    0x0066,
    0x0067,
    0x0068,
    0x0069,
    0x006A,
    0x006B,
    0x006C,
    0x006D,
    0x006E,
    0x006F,
    0x0070,
    0x0071,
    0x0072,
    0x0073,
    0x0074,
    0x0075,
    0x0076,
    0x0077,
    0x0078,
    0x0079,
    0x007A,
    0x007B,
    0x007C,
    0x007D,
    0x007E,
    // 0x7F: house
    0x2302,
    // 0x80-0xAF: accented letters, currency, punctuation
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    0x00FF,
    0x00D6,
    0x00DC,
    0x00A2,
    0x00A3,
    0x00A5,
    0x20A7,
    0x0192,
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x2310,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    // 0xB0-0xDF: shades, box drawing, blocks
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    // 0xE0-0xFF: Greek letters, mathematical signs, blank
    0x03B1,
    0x00DF,
    0x0393,
    0x03C0,
    0x03A3,
    0x03C3,
    0x00B5,
    0x03C4,
    0x03A6,
    0x0398,
    0x03A9,
    0x03B4,
    0x221E,
    0x03C6,
    0x03B5,
    0x2229,
    0x2261,
    0x00B1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00F7,
    0x2248,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x207F,
    0x00B2,
    0x25A0,
    0x0020,
};

// (code point, byte) sorted by code point, for the reverse look-up. Where two
// bytes share a glyph (the blanks 0, 32, 255) the space maps back to 32.
struct ReverseTable {
  std::array<std::pair<char32_t, std::uint8_t>, 256> entries{};
  std::size_t size = 0;
};

// Bytes 0 and 255 are left out because they share U+0020 with byte 32; with them in, the search
// would find byte 0 for a space. That leaves 254 entries, one for each glyph.
constexpr ReverseTable makeReverseTable() {
  ReverseTable table;
  for (int code = 1; code < 255; ++code) {
    table.entries[table.size++] = {kGlyphs[code], static_cast<std::uint8_t>(code)};
  }
  // Only the filled part is sorted. The two unused entries hold code point 0 and would otherwise
  // move to the front, pushing real glyphs beyond `size`.
  std::sort(table.entries.begin(), table.entries.begin() + table.size);
  return table;
}

constexpr ReverseTable kReverse = makeReverseTable();

}  // namespace

char32_t cp437ToUnicode(std::uint8_t code) { return kGlyphs[code]; }

std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint) {
  const auto begin = kReverse.entries.begin();
  const auto end = begin + kReverse.size;
  const auto it =
      std::lower_bound(begin, end, codePoint, [](const auto& entry, char32_t cp) { return entry.first < cp; });
  // The search stops at the first entry not below the code point, which may be the end or another
  // glyph: U+0007 lands on the entry for U+0020 and so gives no byte.
  if (it == end || it->first != codePoint) return std::nullopt;
  return it->second;
}

// The lead byte carries the length mark and the top bits, and each later byte carries six more
// under 10xxxxxx. U+2665 takes the three-byte branch: 0xE0 | 2, 0x80 | 0x19, 0x80 | 0x25, which is
// E2 99 A5.
std::string utf8Encode(char32_t codePoint) {
  std::string out;
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return out;
}

std::string cp437ToUtf8(std::string_view bytes) {
  std::string out;
  // Every glyph in the table lies below U+10000 and takes at most three bytes, so the string never
  // has to grow in the loop.
  out.reserve(bytes.size() * 3);
  for (char byte : bytes) out += utf8Encode(cp437ToUnicode(static_cast<std::uint8_t>(byte)));
  return out;
}

std::string utf8ToCp437(std::string_view utf8, char replacement) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t length = utf8SequenceLength(utf8, i);
    // Only one byte is skipped, so that a character starting right after a bad byte is still read.
    // A sequence cut short gives one replacement for each byte left: E2 99 at the end of the text
    // becomes two.
    if (length == 0) {
      out += replacement;
      ++i;
      continue;
    }
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. ASCII has to bypass it, since 0x3F would turn 'A' (0x41) into 1.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    // For E2 99 A5 the value goes from 2 to 0x99 to 0x2665.
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3F);
    i += length;
    const auto code = unicodeToCp437(cp);
    out += code ? static_cast<char>(*code) : replacement;
  }
  return out;
}

// `at` must be inside the text, because the lead byte is read without a check. The lead byte sets
// the length and the range of the second byte; the bytes after it are then tested against both.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  // The allowed range of the second byte keeps out overlong forms (C0, C1,
  // E0 80-9F, F0 80-8F), surrogates (ED A0-BF) and code points above U+10FFFF
  // (F4 90-BF, F5-FF).
  std::size_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the tests below, which read up to `length` bytes from `at`.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  // Starts at the third byte: the second has already passed the narrower range, which lies within
  // the continuation bytes.
  for (std::size_t k = 2; k < length; ++k) {
    if (!IsUtf8Continuation(text[at + k])) return 0;
  }
  return length;
}

// Decides for the name as a whole: a single malformed sequence returns every byte unchanged, with
// no replacements. "caf" followed by C3 A9 is UTF-8 and ends in byte 0x82, while "caf" followed by
// a lone 0x82 is not and stays as it is.
std::string fileNameForScreen(std::string_view name, char noGlyph) {
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = utf8SequenceLength(name, at);
    if (length == 0) return std::string(name);
    at += length;
  }
  return utf8ToCp437(name, noGlyph);
}

}  // namespace melotar
