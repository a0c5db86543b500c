#pragma once
// Text printed to the terminal outside the full screen (closing messages,
// errors, echoed answers) with its control bytes shown as caret stand-ins,
// the way a terminal echoes control keys: ESC as "^[", BEL as "^G", DEL as
// "^?", a C1 control such as CSI (byte 155, or U+009B in UTF-8) as "M-^[".
// So no file name can move the cursor, retitle the window or clear the
// screen. UTF-8 text and other bytes pass unchanged.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace melotar {

// A control character found in text: C0 (0-31), DEL (127) or C1 (128-159),
// the last either as one byte or in UTF-8 (C2 80 ... C2 9F).
struct ControlCode {
  unsigned char code = 0;  // the control's code point, 0-159
  std::size_t bytes = 0;   // how many bytes of the text it takes; 0: no control there
};

// The one rule for what counts as a control: whether one starts at `at`.
// Every writer of text that reaches a terminal or JSON asks it.
ControlCode ControlCodeAt(std::string_view text, std::size_t at);

std::string VisibleText(std::string_view text);

// VisibleText(line) and a line end.
void PrintVisibleLine(std::FILE* out, std::string_view line);

}  // namespace melotar
