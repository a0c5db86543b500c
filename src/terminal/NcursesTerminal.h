#pragma once
// The Terminal of a real terminal, through ncursesw.
//
// A program makes one, for the whole time it shows its screen:
//
//   int main() {
//     try {
//       melotar::NcursesTerminal terminal;   // alternate screen, keys, mouse
//       melotar::TextScreen screen;
//       ... draw into screen; terminal.present(screen); terminal.readKey() ...
//     } catch (const melotar::RunTimeError& error) {
//       // the terminal is already restored here: print to the normal screen
//     }
//   }
//
// Construction enters the alternate screen and throws TerminalUnavailable,
// before anything is drawn, when stdin or stdout is not a terminal, the
// terminal type is unknown or cannot place the cursor (dumb, hardcopy); only
// one may exist at a time. The terminal is restored (normal screen, cursor,
// colours, mouse, tty modes; a terminal without an alternate screen is
// cleared) by the destructor or by an earlier restore(), and also:
// - on Ctrl+C, SIGTERM, SIGHUP and SIGQUIT: the signal is noted (the handler
//   only sets a flag and writes to a pipe), and the next present, readKey,
//   waitKey or waitEvent restores the terminal and ends the process by the
//   same signal with its default action; so does a wait of the tone output,
//   through the stop action (StopRequest.h). A second signal before that restores
//   from the handler itself (tcsetattr and write of a prepared sequence, both
//   async-signal-safe) and ends the process at once;
// - on exit() and on std::terminate (an exception nobody caught), from hooks
//   that write the same prepared sequence.
//
// Keys come as DOS key strings (see Keys.h): Esc arrives after 25 ms at most,
// Alt+letter as the terminal's Esc prefix, Enter 13, Ctrl+Enter 10 where the
// terminal sends it, Backspace 8. readKey and waitKey pass over mouse clicks;
// waitEvent gives them: a click on the release of the left button, with
// doubleClick set for a second click on the same cell within 400 ms (the first
// click of a pair is reported as a plain click before).
//
// The visible page is drawn in the middle of the terminal (at the top left of
// one of 80x25), its 25th row left out on a terminal of 24 rows: glyphs as
// Unicode, exact DOS colours on 256-colour terminals, the 16 terminal colours
// where there are 16, 8 colours with bold for the bright ones otherwise, blink,
// cursor visibility and shape (underline or block). Only cells that differ
// from what is shown are sent. A terminal smaller than 80x24 shows a message
// asking for a larger one until it is large enough, and while it shows, keys
// and clicks are read and dropped, since they would act on a page no one can
// see; a resize redraws.
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "terminal/Terminal.h"

namespace melotar {

class TerminalUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class NcursesTerminal : public Terminal {
 public:
  struct Options {
    bool mouse = true;              // report mouse clicks (takes the mouse from the terminal's selection)
    int escDelayMs = 25;            // how long an Esc waits for the rest of a key sequence
    bool redrawEverything = false;  // send the whole page at every present (benchmark baseline)
  };

  NcursesTerminal();
  explicit NcursesTerminal(Options options);
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  // Leaves the alternate screen and puts the terminal back as it was found.
  // Calling it again does nothing; after it, present() does nothing and
  // every key function gives Esc, so that a loop still reading keys ends.
  void restore();

  std::string readKey() override;
  std::string waitKey() override;
  void present(const TextScreen& screen) override;
  std::optional<InputEvent> waitEvent(std::chrono::milliseconds timeout) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace melotar
