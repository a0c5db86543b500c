#pragma once
// tunemine's console: a line-oriented stand-in for the colour text screen.
// On a terminal it writes ANSI colours (mapped from the CGA colour numbers)
// and moves the cursor relative to the row it tracks, so placing the cursor
// on an earlier row still works after the terminal has scrolled. Anywhere
// else it writes plain text: no escape codes, and a cursor placement only
// starts a new line. Answers are read as lines; the end of input reads as an
// empty answer.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace melotar {

struct ConsoleMode {
  bool terminal = false;     // stdout is a terminal that places the cursor: cursor moves
  bool colours = true;       // on such a terminal, colours too
  bool echoAnswers = false;  // write each answer after its prompt ourselves
                             // (the input is not a terminal that echoes it)
  int columns = 80;          // where the terminal wraps a row
};

// CGA colour number (0-15) to its ANSI SGR code for the foreground
// (30-37, 90-97) or the background (40-47, low intensity only).
int ansiForeground(int cgaColour);
int ansiBackground(int cgaColour);

class Console {
 public:
  Console(std::istream& in, std::ostream& out, ConsoleMode mode);

  bool isTerminal() const { return mode_.terminal; }

  void clearScreen();
  // Foreground 0-15 (16 and above blink), background 0-7.
  void setColours(int foreground, int background);
  void setForeground(int foreground);

  void write(std::string_view text);
  void writeLine(std::string_view text = {});
  // Clears from the cursor to the end of its row (terminal only).
  void eraseToLineEnd();

  // 1-based row and column of the cursor, counted from the last clear and
  // following the terminal's wrap at its last column. The column is one past
  // the last one while a full row waits for its wrap.
  int cursorRow() const { return row_; }
  void placeCursor(int row, int column);

  // One line of input without its line end; nullopt at the end of input.
  std::optional<std::string> readLine();

  void flush();
  // Back to the terminal's own colours; called once before the program ends.
  void restore();

 private:
  void emitColours();
  bool colours() const { return mode_.terminal && mode_.colours; }
  void track(std::string_view text);

  std::istream& in_;
  std::ostream& out_;
  ConsoleMode mode_;
  int foreground_ = 7;
  int background_ = 0;
  int row_ = 1;
  int column_ = 1;
};

}  // namespace melotar
