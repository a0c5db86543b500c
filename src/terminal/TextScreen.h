#pragma once
// An 80x25 colour text screen in memory, as a DOS program sees it: cells of a
// CP437 byte with colours, colours in force, a cursor, and two spare pages.
// Drawing never touches the terminal; a Terminal presents the visible page.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace melotar {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = 7;  // 0-15
  std::uint8_t bg = 0;  // 0-7
  bool blink = false;
  bool operator==(const Cell&) const = default;
};

enum class CursorShape { Underline, Block };

class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr int kSparePages = 2;

  TextScreen();

  // Colours in force for the next output. A foreground of 16 and above
  // blinks (fg - 16). Setting only a foreground keeps the background.
  // Foregrounds outside 0-31 or backgrounds outside 0-15 raise run-time
  // error 5; backgrounds 8-15 show as 0-7, as on the colour text screen.
  void setColor(int foreground);
  void setColor(int foreground, int background);
  void setBackground(int background);
  int foreground() const;  // 0-31, blink included
  int background() const;

  // Cursor position, 1-based (row 1-25, column 1-80). A position off the
  // screen raises run-time error 5 (Illegal function call). While a wrap is
  // deferred (see print) the cursor reads as the start of the next row.
  void locate(int row, int col);
  int cursorRow() const;
  int cursorCol() const;

  // Writes CP437 bytes at the cursor in the colours in force, wrapping at
  // column 80 and scrolling at row 25 as a DOS text screen does. Every byte
  // is a glyph (byte 13 shows a note); line breaks come from printLine.
  // Writing column 80 defers the wrap to the next byte, so the last cell of
  // row 25 can be written without scrolling and 80 bytes followed by a line
  // break give one row, not a row and a blank one.
  void print(std::string_view bytes);
  // The same, then a line break.
  void printLine(std::string_view bytes = {});

  // Clears the visible page to blanks in the colours in force; cursor to 1,1.
  void clear();

  void setCursorVisible(bool visible);
  bool cursorVisible() const;
  void setCursorShape(CursorShape shape);
  CursorShape cursorShape() const;

  // Spare pages 1 and 2: copy the visible page there and back (cells and
  // cursor position). Another page number raises run-time error 5.
  void copyToPage(int page);
  void restoreFromPage(int page);

  // Reading back (tests and the terminal backend). Rows and columns 1-based;
  // off the screen raises run-time error 5.
  const Cell& cell(int row, int col) const;
  void setCell(int row, int col, const Cell& cell);
  std::string rowText(int row) const;         // 80 CP437 bytes
  std::vector<std::string> pageText() const;  // 25 rows of rowText
  // Increases on every change of cells or cursor, so a presenter can skip an
  // unchanged screen cheaply.
  std::uint64_t revision() const;

  // The page as UTF-8 text lines (trailing blanks kept), for test messages.
  std::string pageUtf8() const;

 private:
  using Grid = std::array<std::array<Cell, kCols>, kRows>;
  Grid cells_{};
  std::array<Grid, kSparePages> spare_{};
  std::array<std::pair<int, int>, kSparePages> spareCursor_{{{1, 1}, {1, 1}}};
  int fg_ = 7;
  int bg_ = 0;
  int row_ = 1;
  int col_ = 1;
  bool wrapPending_ = false;
  bool cursorVisible_ = true;
  CursorShape cursorShape_ = CursorShape::Underline;
  std::uint64_t revision_ = 0;

  void putByte(std::uint8_t byte);
  void lineBreak();
  void scrollUp();
  Cell blankCell() const;
  void changed() { ++revision_; }
};

}  // namespace melotar
