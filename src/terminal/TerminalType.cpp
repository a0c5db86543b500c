#include "terminal/TerminalType.h"

#include <unistd.h>

#include <cstdlib>

// Last, and without its function-like macros, which would capture names of
// our own.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace melotar {
namespace {

bool hasString(const char* name) {
  const char* value = tigetstr(name);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): tigetstr marks a name that is no string capability with (char*)-1.
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

}  // namespace

TerminalTraits TerminalTraitsOf(const std::string& termName) {
  TerminalTraits traits;
  const char* name = termName.empty() ? std::getenv("TERM") : termName.c_str();
  if (name == nullptr || *name == '\0') return traits;
  TERMINAL* previous = cur_term;
  int status = 0;
  // An unknown type is an answer here, not a message on the terminal. Curses
  // refuses a hardcopy terminal with status 1: a type it knows.
  if (setupterm(name, STDOUT_FILENO, &status) != OK) {
    // Curses may have made an entry all the same.
    TERMINAL* made = set_curterm(previous);
    if (made != nullptr && made != previous) del_curterm(made);
    traits.known = status == 1;
    return traits;
  }
  traits.known = true;
  traits.cursorAddressing = hasString("cup") && tigetflag("hc") <= 0;
  traits.alternateScreen = hasString("smcup");
  const int colours = tigetnum("colors");
  traits.colours = colours > 0 ? colours : 0;
  TERMINAL* read = set_curterm(previous);
  del_curterm(read);
  return traits;
}

bool NoColourRequested() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

}  // namespace melotar
