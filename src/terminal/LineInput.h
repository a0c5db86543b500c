#pragma once
// Reading a line of text from the keyboard on the text screen, as DOS's line
// input does: the prompt is written at the cursor in the colours in force,
// typed characters are echoed there (wrapping like any text), Backspace takes
// back the last one, Esc takes back all of them, Enter ends the input and is
// not part of it. Other keys (arrows, function keys, control characters) are
// ignored, and so are characters beyond the maximum length. The cursor is
// shown while the user types and put back as it was afterwards.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "terminal/Terminal.h"
#include "terminal/TextScreen.h"

namespace melotar {

struct LineInputOptions {
  std::size_t maxLength = 255;  // the DOS line limit
  bool lineBreakAfter = true;   // move to the next row after Enter
};

// Reads one line with keys from `keys`; `present` (if set) is called before
// every wait for a key so that the user sees the echo.
std::string readLine(TextScreen& screen, KeySource& keys, std::string_view prompt, const std::function<void()>& present,
                     LineInputOptions options = {});

// The same on a Terminal, which shows `screen` before every wait.
std::string readLine(TextScreen& screen, Terminal& terminal, std::string_view prompt, LineInputOptions options = {});

}  // namespace melotar
