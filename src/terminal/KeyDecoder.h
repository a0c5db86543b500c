#pragma once
// Turns what curses reads from the terminal (characters and key codes, as
// wget_wch delivers them) into DOS key strings. Kept apart from the terminal
// so that any input can be decoded, and checked, without a terminal.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace melotar {

struct TerminalInput {
  bool isKeyCode = false;   // a curses KEY_ code rather than a character
  std::uint32_t value = 0;  // the character (Unicode) or the key code
};

// A curses key code as a DOS key string; "" for keys DOS had no code for.
std::string dosKeyForCode(int code);

// A character as a DOS key string; "" when code page 437 has no byte for it.
std::string dosKeyForCharacter(std::uint32_t character);

// Decodes one key from `first`. Esc followed at once by a letter or digit is
// Alt+that key, so the decoder may take the next input with `next` (nullopt
// when none is waiting) and hands back one it did not use with `putBack`.
// "" when the input gives no DOS key.
std::string decodeKey(TerminalInput first, const std::function<std::optional<TerminalInput>()>& next,
                      const std::function<void(TerminalInput)>& putBack);

}  // namespace melotar
