#pragma once
// The inside of NcursesTerminal, shared by its files: NcursesTerminal.cpp
// (starting and restoring), TerminalDrawing.cpp (the page and the size
// message) and TerminalInput.cpp (keys, mouse clicks, waiting).
#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "platform/DoubleClick.h"
#include "platform/NcursesTerminal.h"
#include "platform/TerminalColours.h"
#include "platform/TerminalSignals.h"
#include "platform/TextScreen.h"

// Last, and without its function-like macros (clear, erase, move, timeout ...),
// which would capture names of our own.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace melotar {

// A terminfo string without its padding marks ("$<5>"), or "" when the
// terminal lacks the capability.
std::string terminfoCapability(const char* name);

struct NcursesTerminal::Impl {
  Options options;
  SCREEN* screen = nullptr;
  bool isRestored = false;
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

  // NcursesTerminal.cpp
  void start();
  void restore();
  void handleSignals();
  void prepareRestoreBytes();

  // TerminalDrawing.cpp
  void setupColours();
  void applyResize();
  bool tooSmall() const { return LINES < TextScreen::kRows || COLS < TextScreen::kCols; }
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
