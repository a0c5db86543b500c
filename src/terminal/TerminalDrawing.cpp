// Drawing the page on a real terminal: colour pairs, changed cells only, the
// cursor, and the size message while the terminal is below 80x24. The page
// stands in the middle of a larger terminal; at 24 rows its last row is left
// out.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/Cp437.h"
#include "terminal/NcursesTerminalImpl.h"

namespace melotar {

// The colour numbers of TerminalColours are the ANSI ones curses uses.
static_assert(COLOR_BLACK == 0 && COLOR_RED == 1 && COLOR_GREEN == 2 && COLOR_YELLOW == 3 && COLOR_BLUE == 4 &&
              COLOR_MAGENTA == 5 && COLOR_CYAN == 6 && COLOR_WHITE == 7);

void NcursesTerminal::Impl::setupColours() {
  if (!has_colors()) {
    colourMode = ColourMode::None;
    return;
  }
  start_color();
  colourMode = chooseColourMode(true, COLORS, COLOR_PAIRS);
  for (const ColourPair& pair : colourPairsFor(colourMode)) init_pair(pair.number, pair.foreground, pair.background);
}

void NcursesTerminal::Impl::applyResize() {
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  shownValid = false;
  werase(stdscr);
  clearok(curscr, TRUE);
  draw();
}

void NcursesTerminal::Impl::drawSizeMessage() {
  werase(stdscr);
  wattrset(stdscr, A_NORMAL);
  const std::string messageLines[] = {
      "This program needs a terminal of at least 80 x 24.",
      "This one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ": please make it larger.",
      "Ctrl+C quits.",
  };
  const int width = std::max(COLS, 1);
  std::vector<std::string> wrapped;
  for (const auto& line : messageLines) {
    for (std::size_t at = 0; at < line.size(); at += static_cast<std::size_t>(width))
      wrapped.push_back(line.substr(at, width));
  }
  int row = std::max(0, (LINES - static_cast<int>(wrapped.size())) / 2);
  for (const auto& line : wrapped) {
    if (row >= LINES) break;
    const int col = std::max(0, (COLS - static_cast<int>(line.size())) / 2);
    mvwaddnstr(stdscr, row++, col, line.c_str(), static_cast<int>(line.size()));
  }
  curs_set(0);
  cursorVisibilityKnown = false;
  wnoutrefresh(stdscr);
  doupdate();
  showingSizeMessage = true;
  shownValid = false;
}

void NcursesTerminal::Impl::drawCell(int row, int col, const Cell& cell) {
  const CellStyle style = cellStyleFor(colourMode, cell.fg, cell.bg);
  wchar_t text[2] = {style.blank ? L' ' : static_cast<wchar_t>(cp437ToUnicode(cell.ch)), L'\0'};
  attr_t attrs = cell.blink ? A_BLINK : A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.dim) attrs |= A_DIM;
  if (style.reverse) attrs |= A_REVERSE;
  cchar_t styled;
  setcchar(&styled, text, attrs, style.pair, nullptr);
  // The bottom right cell reports an error because the cursor cannot move on;
  // the cell is stored all the same.
  mvwadd_wch(stdscr, topRow() + row, leftCol() + col, &styled);
}

void NcursesTerminal::Impl::draw() {
  if (!lastPage) return;
  if (tooSmall()) {
    drawSizeMessage();
    return;
  }
  if (showingSizeMessage) {
    // Keys typed while the message hid the page, but not read before the
    // terminal grew, were typed blind all the same.
    flushinp();
    werase(stdscr);
    showingSizeMessage = false;
  }
  const TextScreen& page = *lastPage;
  const bool everything = options.redrawEverything || !shownValid;
  for (int row = 0; row < shownRows(); ++row) {
    for (int col = 0; col < TextScreen::kCols; ++col) {
      const Cell& cell = page.cell(row + 1, col + 1);
      if (everything || shown[row][col] != cell) {
        drawCell(row, col, cell);
        shown[row][col] = cell;
      }
    }
  }
  shownValid = true;
  if (options.redrawEverything) clearok(curscr, TRUE);

  const bool visible = page.cursorVisible();
  if (!cursorVisibilityKnown || visible != shownCursorVisible) {
    curs_set(visible ? 1 : 0);
    shownCursorVisible = visible;
    cursorVisibilityKnown = true;
  }
  if (visible && !setCursorStyle.empty() && shownShape != page.cursorShape()) {
    // Blinking underline or blinking block, as the DOS cursor.
    putp(tiparm(setCursorStyle.c_str(), page.cursorShape() == CursorShape::Block ? 1 : 3));
    shownShape = page.cursorShape();
    cursorStyleChanged = true;
  }
  wmove(stdscr, topRow() + std::min(page.cursorRow(), shownRows()) - 1, leftCol() + page.cursorCol() - 1);
  wnoutrefresh(stdscr);
  doupdate();
}

}  // namespace melotar
