#pragma once
// Text printed to the terminal outside the full screen (closing messages,
// errors, echoed answers) with its control bytes shown as caret stand-ins,
// the way a terminal echoes control keys: ESC as "^[", BEL as "^G", DEL as
// "^?", a C1 control such as CSI (byte 155, or U+009B in UTF-8) as "M-^[".
// So no file name can move the cursor, retitle the window or clear the
// screen. UTF-8 text and other bytes pass unchanged.
#include <cstdio>
#include <string>
#include <string_view>

namespace melotar {

std::string VisibleText(std::string_view text);

// VisibleText(line) and a line end.
void PrintVisibleLine(std::FILE* out, std::string_view line);

}  // namespace melotar
