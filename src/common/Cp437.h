#pragma once
// Code page 437, the character set of the DOS text screen: every byte has a
// glyph, including the control codes 1-31 and 127, so a screen can be shown
// on a Unicode terminal cell for cell.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace melotar {

// The Unicode code point shown for a CP437 byte. 0 and 255 are blanks (U+0020),
// as the DOS screen shows them.
char32_t cp437ToUnicode(std::uint8_t code);

// The CP437 byte whose glyph is `codePoint`, if there is one. U+0020 gives 32;
// the ASCII control characters have no byte (their glyphs do: U+263A gives 1).
std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint);

// UTF-8 encoding of one code point.
std::string utf8Encode(char32_t codePoint);

// A CP437 byte string as UTF-8 text (one code point per byte).
std::string cp437ToUtf8(std::string_view bytes);

// UTF-8 text back to CP437 bytes; code points without a CP437 glyph, and
// malformed UTF-8, become `replacement`.
std::string utf8ToCp437(std::string_view utf8, char replacement = '?');

// A byte that continues a UTF-8 sequence (10xxxxxx): it starts no character.
constexpr bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence that starts at `at`: 1 for an
// ASCII byte, 0 where the bytes are not UTF-8.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

// A file name as the screen shows it: a name in UTF-8 turned into the CP437
// glyphs of its characters (`noGlyph` for one that CP437 lacks); a name that
// is not UTF-8 shown byte for byte. Only for showing: files are opened by
// their real names.
std::string fileNameForScreen(std::string_view name, char noGlyph = '?');

}  // namespace melotar
