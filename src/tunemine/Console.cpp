#include "tunemine/Console.h"

#include <istream>
#include <ostream>

#include "common/Cp437.h"
#include "common/VisibleText.h"

namespace melotar {

namespace {

// CGA order is black, blue, green, cyan, red, magenta, brown, grey; ANSI
// order is black, red, green, yellow, blue, magenta, cyan, white.
constexpr int kAnsiOfCga[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kBrightCga = 8;
constexpr int kBlinkCga = 16;

}  // namespace

int ansiForeground(int cgaColour) {
  const int colour = cgaColour % kBlinkCga;
  return (colour >= kBrightCga ? 90 : 30) + kAnsiOfCga[colour % kBrightCga];
}

int ansiBackground(int cgaColour) { return 40 + kAnsiOfCga[cgaColour % kBrightCga]; }

Console::Console(std::istream& in, std::ostream& out, ConsoleMode mode) : in_(in), out_(out), mode_(mode) {}

void Console::clearScreen() {
  if (colours()) emitColours();
  if (mode_.terminal) out_ << "\x1b[H\x1b[2J";
  row_ = column_ = 1;
}

void Console::setColours(int foreground, int background) {
  foreground_ = foreground;
  background_ = background;
  if (colours()) emitColours();
}

void Console::setForeground(int foreground) { setColours(foreground, background_); }

void Console::emitColours() {
  out_ << "\x1b[0;" << ansiForeground(foreground_) << ';' << ansiBackground(background_);
  if (foreground_ >= kBlinkCga) out_ << ";5";
  out_ << 'm';
}

void Console::track(std::string_view text) {
  for (char c : text) {
    if (c == '\n') {
      ++row_;
      column_ = 1;
      continue;
    }
    // A UTF-8 continuation byte adds no cell.
    if (IsUtf8Continuation(c)) continue;
    // The terminal wraps when a character comes after a full row, not when
    // the row fills: a line break right after a full row starts one row.
    if (column_ > mode_.columns) {
      ++row_;
      column_ = 1;
    }
    ++column_;
  }
}

void Console::write(std::string_view text) {
  out_ << text;
  track(text);
}

void Console::writeLine(std::string_view text) {
  write(text);
  // A terminal that scrolls fills the new row with the current background;
  // the line break is written on the default one so no coloured band appears.
  if (colours() && background_ != 0) {
    out_ << "\x1b[49m\n";
    emitColours();
  } else {
    out_ << '\n';
  }
  track("\n");
}

void Console::eraseToLineEnd() {
  if (mode_.terminal) out_ << "\x1b[K";
}

void Console::placeCursor(int row, int column) {
  if (!mode_.terminal) {
    if (column_ != 1) writeLine();
    return;
  }
  if (row < row_) out_ << "\x1b[" << (row_ - row) << 'A';
  if (row > row_) out_ << "\x1b[" << (row - row_) << 'B';
  out_ << '\r';
  if (column > 1) out_ << "\x1b[" << (column - 1) << 'C';
  row_ = row;
  column_ = column;
}

std::optional<std::string> Console::readLine() {
  out_.flush();
  std::string line;
  if (!std::getline(in_, line)) {
    if (line.empty()) {
      if (mode_.echoAnswers || column_ != 1) writeLine();
      return std::nullopt;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (mode_.echoAnswers) {
    // A piped answer is echoed by the program, so its control bytes must
    // not act on the terminal.
    writeLine(VisibleText(line));
  } else {
    // The terminal echoed the answer, wrapped as it wraps, and the Enter
    // that ended it.
    track(line);
    track("\n");
  }
  return line;
}

void Console::flush() { out_.flush(); }

void Console::restore() {
  if (colours()) out_ << "\x1b[0m";
  out_.flush();
}

}  // namespace melotar
