/*
 * Turns terminal input into the key strings of DOS: a single byte for a character, or a zero byte
 * and a scan code for an extended key. decodeKey is the way in: it sends curses key codes and
 * characters down separate paths and looks one input ahead after an Esc. An empty string means
 * that the input has no DOS counterpart here. Nothing is remembered between calls.
 */
#include "terminal/KeyDecoder.h"

#include <cctype>
#include <string_view>

#include "common/Cp437.h"
#include "terminal/Keys.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace melotar {

namespace {

// The braces list two characters, so the leading zero byte counts towards the length instead of
// ending the string.
std::string extendedKey(unsigned char scan) { return std::string{'\0', static_cast<char>(scan)}; }

}  // namespace

std::string dosKeyForCode(int code) {
  switch (code) {
    case KEY_UP: return std::string(keys::kUp);
    case KEY_DOWN: return std::string(keys::kDown);
    case KEY_LEFT: return std::string(keys::kLeft);
    case KEY_RIGHT: return std::string(keys::kRight);
    case KEY_HOME: return std::string(keys::kHome);
    case KEY_END: return std::string(keys::kEnd);
    case KEY_PPAGE: return std::string(keys::kPgUp);
    case KEY_NPAGE: return std::string(keys::kPgDn);
    case KEY_IC: return std::string(keys::kInsert);
    case KEY_DC: return std::string(keys::kDelete);
    case KEY_BTAB: return std::string(keys::kShiftTab);
    case KEY_ENTER: return std::string(keys::kEnter);
    case KEY_BACKSPACE: return std::string(keys::kBackspace);
    default: break;
  }
  if (code >= KEY_F(1) && code <= KEY_F(12)) return keys::functionKey(code - KEY_F(0));
  // Terminals number Shift+F1.. as F13.., Ctrl+F1.. as F25.., Alt+F1.. as F49..;
  // DOS has Shift+F1-F10 at 0x54, Ctrl at 0x5E, Alt at 0x68.
  const struct {
    int firstTerminalKey;
    unsigned char firstScan;
  } shifted[] = {{13, 0x54}, {25, 0x5E}, {49, 0x68}};
  for (const auto& range : shifted) {
    // F15 is Shift+F3: 15 - 13 gives n = 2, hence scan code 0x56. Shifted F11 and F12 give n = 10
    // and 11, match no range and go on to the name lookup.
    const int n = code - KEY_F(range.firstTerminalKey);
    if (n >= 0 && n < 10) return extendedKey(static_cast<unsigned char>(range.firstScan + n));
  }
  // Ctrl+arrows and the like have no fixed code; curses names them.
  const char* name = keyname(code);
  if (name == nullptr) return {};
  const std::string_view view(name);
  const struct {
    std::string_view name;
    std::string_view key;
  } named[] = {
      {"kLFT5", keys::kCtrlLeft}, {"kRIT5", keys::kCtrlRight}, {"kHOM5", keys::kCtrlHome},
      {"kEND5", keys::kCtrlEnd},  {"kNXT5", keys::kCtrlPgDn},  {"kPRV5", keys::kCtrlPgUp},
  };
  for (const auto& entry : named) {
    if (entry.name == view) return std::string(entry.key);
  }
  return {};
}

std::string dosKeyForCharacter(std::uint32_t character) {
  switch (character) {
    case 13: return std::string(keys::kEnter);
    case 10: return std::string(keys::kCtrlEnter);
    case 8:
    case 127: return std::string(keys::kBackspace);
    default: break;
  }
  // Control characters other than those above pass unchanged too, so Ctrl+A stays byte 1.
  if (character < 0x80) return std::string(1, static_cast<char>(character));
  const auto code = unicodeToCp437(static_cast<char32_t>(character));
  if (!code) return {};
  return std::string(1, static_cast<char>(*code));
}

std::string decodeKey(TerminalInput first, const std::function<std::optional<TerminalInput>()>& next,
                      const std::function<void(TerminalInput)>& putBack) {
  if (first.isKeyCode) return dosKeyForCode(static_cast<int>(first.value));
  if (first.value != 27) return dosKeyForCharacter(first.value);
  // Alt+letter comes as Esc and the letter at once; a lone Esc has nothing
  // behind it.
  const std::optional<TerminalInput> following = next();
  // The 0x80 limit must be tested before isalnum, which is undefined for values beyond an unsigned
  // char. Digits count as Alt keys as well as letters.
  if (following && !following->isKeyCode && following->value < 0x80 &&
      std::isalnum(static_cast<int>(following->value)) != 0) {
    return keys::altKey(static_cast<char>(following->value));
  }
  // Whatever else followed is a key of its own and would be lost if not put back: Esc and then an
  // arrow yields Esc now, the arrow on the next read.
  if (following) putBack(*following);
  return std::string(keys::kEsc);
}

}  // namespace melotar
