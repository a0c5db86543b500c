// Arbitrary terminal input through the key decoder: every key is a DOS key
// string (one byte, or byte 0 and a scan code), input is never lost (what the
// decoder takes and does not use it puts back), and Esc pairs become Alt keys.
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>

#include "FuzzSupport.h"
#include "terminal/KeyDecoder.h"

using namespace melotar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Five bytes an input: a flag byte (low bit: key code) and four of value.
  std::deque<TerminalInput> pending;
  for (std::size_t i = 0; i + 5 <= size; i += 5) {
    std::uint32_t value;
    std::memcpy(&value, data + i + 1, sizeof value);
    const bool isKeyCode = (data[i] & 1) != 0;
    // Keep characters in Unicode's range and key codes in curses' range.
    value = isKeyCode ? 0400 + value % 0500 : ((data[i] & 2) != 0 ? value % 0x110000 : value % 0x80);
    pending.push_back({isKeyCode, value});
  }
  std::size_t decoded = 0;
  while (!pending.empty()) {
    const std::size_t before = pending.size();
    const TerminalInput first = pending.front();
    pending.pop_front();
    int taken = 0;
    int putBack = 0;
    const std::string key = decodeKey(
        first,
        [&]() -> std::optional<TerminalInput> {
          ++taken;
          if (pending.empty()) return std::nullopt;
          TerminalInput next = pending.front();
          pending.pop_front();
          return next;
        },
        [&](TerminalInput input) {
          ++putBack;
          pending.push_front(input);
        });
    fuzz::check(taken <= 1 && putBack <= taken, "at most one input read ahead, and only that one put back");
    fuzz::check(pending.size() < before, "every key consumes input");
    fuzz::check(key.empty() || key.size() == 1 || (key.size() == 2 && key[0] == '\0'),
                "a DOS key is one byte or byte 0 and a scan code");
    if (!first.isKeyCode && first.value == 27) fuzz::check(!key.empty(), "Esc always gives a key");
    ++decoded;
  }
  fuzz::check(decoded <= size / 5, "no more keys than inputs");
  return 0;
}
