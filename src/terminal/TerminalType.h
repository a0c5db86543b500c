#pragma once
// What the terminal type in TERM can do, read from its terminfo entry
// without taking the terminal over: whether a full-screen program can place
// the cursor on it and how many colours it shows.
#include <string>

namespace melotar {

struct TerminalTraits {
  bool known = false;             // the terminfo database has the type
  bool cursorAddressing = false;  // places the cursor anywhere and is no hardcopy terminal
  bool alternateScreen = false;   // has a second screen to draw on and leave
  int colours = 0;                // 0: no colour
};

// The traits of `termName` ("" means $TERM).
TerminalTraits TerminalTraitsOf(const std::string& termName = {});

// NO_COLOR set to a non-empty value asks every program for no colour.
bool NoColourRequested();

}  // namespace melotar
