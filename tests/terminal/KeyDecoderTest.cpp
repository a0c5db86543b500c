/*
 * Runs whole input sequences through decodeKey and compares the keys that come out. The helper
 * keeps the pending input in a deque: one callback lets the decoder take a further input, the
 * other puts one back at the front for the next round of the loop.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "terminal/KeyDecoder.h"
#include "terminal/Keys.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace melotar {
namespace {

// Decodes a whole input sequence into the keys a program would read.
std::vector<std::string> decodeAll(std::deque<TerminalInput> pending) {
  std::vector<std::string> keysRead;
  while (!pending.empty()) {
    TerminalInput first = pending.front();
    pending.pop_front();
    std::string key = decodeKey(
        first,
        [&]() -> std::optional<TerminalInput> {
          // Nothing at hand after 27 is what makes it a lone Esc rather than the start of
          // Alt+letter.
          if (pending.empty()) return std::nullopt;
          TerminalInput next = pending.front();
          pending.pop_front();
          return next;
        },
        [&](TerminalInput input) { pending.push_front(input); });
    // An input without a CP437 byte yields an empty string; skipping it leaves just "a" from
    // 0x1F600, 'a'.
    if (!key.empty()) keysRead.push_back(key);
  }
  return keysRead;
}

// The flag keeps characters apart from curses key codes, whose numbers could otherwise be read as
// characters.
TerminalInput ch(std::uint32_t c) { return {false, c}; }
TerminalInput code(int c) { return {true, static_cast<std::uint32_t>(c)}; }

TEST(KeyDecoder, InputBecomesDosKeyStrings) {
  const struct {
    const char* name;
    std::deque<TerminalInput> input;
    std::vector<std::string> keys;
  } cases[] = {
      {"Esc then a letter is Alt+letter", {ch(27), ch('x')}, {keys::altKey('x')}},
      {"a lone Esc", {ch(27)}, {std::string(keys::kEsc)}},
      {"Esc before an arrow keeps both", {ch(27), code(KEY_UP)}, {std::string(keys::kEsc), std::string(keys::kUp)}},
      {"Esc before Esc", {ch(27), ch(27)}, {std::string(keys::kEsc), std::string(keys::kEsc)}},
      {"Enter, Ctrl+Enter, Backspace and DEL",
       {ch(13), ch(10), ch(8), ch(127)},
       {std::string(keys::kEnter), std::string(keys::kCtrlEnter), std::string(keys::kBackspace),
        std::string(keys::kBackspace)}},
      {"Unicode shade maps to its CP437 byte", {ch(0x2592)}, {std::string(1, static_cast<char>(177))}},
      {"a character CP437 lacks gives no key", {ch(0x1F600), ch('a')}, {"a"}},
      {"Delete and F1", {code(KEY_DC), code(KEY_F(1))}, {std::string(keys::kDelete), std::string(keys::kF1)}},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeAll(c.input), c.keys) << c.name;
}

}  // namespace
}  // namespace melotar
