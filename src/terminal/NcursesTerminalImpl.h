#pragma once
// The inside of NcursesTerminal, shared by its files: NcursesTerminal.cpp
// (starting and restoring), TerminalDrawing.cpp (the page and the size
// message) and TerminalInput.cpp (keys, mouse clicks, waiting).
#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "terminal/DoubleClick.h"
#include "terminal/NcursesTerminal.h"
#include "terminal/TerminalColours.h"
#include "terminal/TerminalSignals.h"
#include "terminal/TextScreen.h"

// Last, and without its function-like macros (clear, erase, move, timeout ...),
// which would capture names of our own.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace melotar {

// A terminfo string without its padding marks ("$<5>"), or "" when the
// terminal lacks the capability.
std::string terminfoCapability(const char* name);

// The fewest rows a page is shown on: all but its 25th row, which the
// programs keep for background.
inline constexpr int kMinimumRows = TextScreen::kRows - 1;

struct NcursesTerminal::Impl {
  Options options;
  SCREEN* screen = nullptr;
  bool isRestored = false;
  bool alternateScreen = true;  // the type has one; without, leaving clears the screen
  ColourMode colourMode = ColourMode::Eight;
  std::string setCursorStyle;  // terminfo Ss, "" when absent
  bool cursorStyleChanged = false;
  terminal_signals::Handlers signalHandlers;

  // What the terminal shows now, so that only changed cells are sent.
  using Grid = std::array<std::array<Cell, TextScreen::kCols>, TextScreen::kRows>;
  Grid shown{};
  bool shownValid = false;
  bool shownCursorVisible = true;
  bool cursorVisibilityKnown = false;
  std::optional<CursorShape> shownShape;
  // The last page presented, to draw again after a resize.
  std::optional<TextScreen> lastPage;
  const TextScreen* lastSource = nullptr;
  std::uint64_t lastRevision = 0;
  bool showingSizeMessage = false;

  DoubleClickTimer clicks;

  explicit Impl(Options chosen) : options(chosen) {}

  // The terminal in curses mode, which the stop action restores.
  static Impl* started;
  // The stop action (see StopRequest.h), run from a wait of the tone output
  // when a signal came: restores the terminal and ends the process by that
  // signal, as the next call on the terminal would.
  static void restoreAndEndFromWait(int signalNumber);

  // NcursesTerminal.cpp
  void start();
  void restore();
  void handleSignals();
  void prepareRestoreBytes();

  // TerminalDrawing.cpp
  void setupColours();
  void applyResize();
  // Below 80x24: the size message. At 24 rows the page's last row is left
  // out; where there is more room the page stands in the middle.
  bool tooSmall() const { return LINES < kMinimumRows || COLS < TextScreen::kCols; }
  int shownRows() const { return LINES < TextScreen::kRows ? LINES : TextScreen::kRows; }
  int topRow() const { return LINES > TextScreen::kRows ? (LINES - TextScreen::kRows) / 2 : 0; }
  int leftCol() const { return COLS > TextScreen::kCols ? (COLS - TextScreen::kCols) / 2 : 0; }
  void draw();
  void drawSizeMessage();
  void drawCell(int row, int col, const Cell& cell);

  // TerminalInput.cpp
  static void defineAlternateKeySequences();
  std::optional<InputEvent> pollEvent();
  std::optional<InputEvent> mouseEvent();
  std::optional<InputEvent> waitFor(std::optional<std::chrono::milliseconds> timeout, bool keysOnly);
};

}  // namespace melotar
