/*
 * Models the DOS text page as a grid of cells with a cursor and colours in force. Printed bytes
 * pass through putByte, which stores a cell and moves the cursor; lineBreak and scrollUp take over
 * at the edges. Positions are 1-based outside and 0-based in the grid, and bad arguments throw
 * before anything is changed. Changes to cells or cursor raise the revision, while colour changes
 * alone do not, since they show only in later output.
 */
#include "terminal/TextScreen.h"

#include <algorithm>

#include "common/Cp437.h"
#include "common/RunTimeError.h"

namespace melotar {

namespace {

void requireRange(int value, int low, int high, const char* where) {
  if (value < low || value > high) throw RunTimeError(err::kIllegalFunctionCall, where);
}

}  // namespace

TextScreen::TextScreen() = default;

void TextScreen::setColor(int foreground) {
  requireRange(foreground, 0, 31, "COLOR");
  fg_ = foreground;
}

void TextScreen::setColor(int foreground, int background) {
  requireRange(foreground, 0, 31, "COLOR");
  // Both values are checked before either is stored, so a bad background leaves the old foreground
  // in force.
  requireRange(background, 0, 15, "COLOR");
  fg_ = foreground;
  // Keeps the low three bits: background 12 is stored as 4.
  bg_ = background & 7;
}

void TextScreen::setBackground(int background) {
  requireRange(background, 0, 15, "COLOR");
  bg_ = background & 7;
}

int TextScreen::foreground() const { return fg_; }
int TextScreen::background() const { return bg_; }

void TextScreen::locate(int row, int col) {
  requireRange(row, 1, kRows, "LOCATE");
  requireRange(col, 1, kCols, "LOCATE");
  row_ = row;
  col_ = col;
  wrapPending_ = false;
  changed();
}

// After column 80 of row 5 is written, the cursor reads as row 6, column 1; on row 25 the row
// stays 25, as the coming wrap will scroll.
int TextScreen::cursorRow() const { return wrapPending_ ? std::min(row_ + 1, kRows) : row_; }
int TextScreen::cursorCol() const { return wrapPending_ ? 1 : col_; }

Cell TextScreen::blankCell() const {
  // Drops the blink bit, so a cleared or scrolled-in row never blinks, even with foreground 20 in
  // force.
  return Cell{' ', static_cast<std::uint8_t>(fg_ & 15), static_cast<std::uint8_t>(bg_), false};
}

void TextScreen::scrollUp() {
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_.back().fill(blankCell());
}

void TextScreen::lineBreak() {
  wrapPending_ = false;
  col_ = 1;
  if (row_ == kRows) {
    scrollUp();
  } else {
    ++row_;
  }
}

void TextScreen::putByte(std::uint8_t byte) {
  // The wrap put off by the previous byte happens now, before the cell is chosen; on row 25 this
  // scrolls the page first.
  if (wrapPending_) lineBreak();
  cells_[row_ - 1][col_ - 1] =
      Cell{byte, static_cast<std::uint8_t>(fg_ & 15), static_cast<std::uint8_t>(bg_), fg_ >= 16};
  if (col_ == kCols) {
    wrapPending_ = true;
  } else {
    ++col_;
  }
}

void TextScreen::print(std::string_view bytes) {
  // Printing nothing leaves a deferred wrap and the revision as they are.
  if (bytes.empty()) return;
  for (char byte : bytes) putByte(static_cast<std::uint8_t>(byte));
  changed();
}

void TextScreen::printLine(std::string_view bytes) {
  for (char byte : bytes) putByte(static_cast<std::uint8_t>(byte));
  // Also ends a deferred wrap, so a full row moves down once; empty text still breaks the line.
  lineBreak();
  changed();
}

void TextScreen::clear() {
  for (auto& row : cells_) row.fill(blankCell());
  row_ = 1;
  col_ = 1;
  wrapPending_ = false;
  changed();
}

void TextScreen::setCursorVisible(bool visible) {
  if (cursorVisible_ == visible) return;
  cursorVisible_ = visible;
  changed();
}

bool TextScreen::cursorVisible() const { return cursorVisible_; }

void TextScreen::setCursorShape(CursorShape shape) {
  if (cursorShape_ == shape) return;
  cursorShape_ = shape;
  changed();
}

CursorShape TextScreen::cursorShape() const { return cursorShape_; }

void TextScreen::copyToPage(int page) {
  requireRange(page, 1, kSparePages, "PCOPY");
  spare_[page - 1] = cells_;
  // Saves the position as it reads, with a deferred wrap already resolved: a page saved after
  // writing row 25, column 80 comes back at row 25, column 1, unscrolled.
  spareCursor_[page - 1] = {cursorRow(), cursorCol()};
}

void TextScreen::restoreFromPage(int page) {
  requireRange(page, 1, kSparePages, "PCOPY");
  // Colours in force and the cursor's shape and visibility are not part of a saved page.
  cells_ = spare_[page - 1];
  row_ = spareCursor_[page - 1].first;
  col_ = spareCursor_[page - 1].second;
  wrapPending_ = false;
  changed();
}

const Cell& TextScreen::cell(int row, int col) const {
  requireRange(row, 1, kRows, "cell");
  requireRange(col, 1, kCols, "cell");
  // Refers to the live cell, so later drawing shows through it.
  return cells_[row - 1][col - 1];
}

void TextScreen::setCell(int row, int col, const Cell& cell) {
  requireRange(row, 1, kRows, "cell");
  requireRange(col, 1, kCols, "cell");
  Cell stored = cell;
  // Masks keep the ranges of Cell; unlike setColor, a foreground of 16 or more does not turn on
  // blink here.
  stored.fg &= 15;
  stored.bg &= 7;
  cells_[row - 1][col - 1] = stored;
  changed();
}

std::string TextScreen::rowText(int row) const {
  requireRange(row, 1, kRows, "rowText");
  std::string text(kCols, ' ');
  for (int col = 0; col < kCols; ++col) text[col] = static_cast<char>(cells_[row - 1][col].ch);
  return text;
}

std::vector<std::string> TextScreen::pageText() const {
  std::vector<std::string> lines;
  lines.reserve(kRows);
  for (int row = 1; row <= kRows; ++row) lines.push_back(rowText(row));
  return lines;
}

std::string TextScreen::pageUtf8() const {
  std::string text;
  for (int row = 1; row <= kRows; ++row) {
    text += cp437ToUtf8(rowText(row));
    // Added after the conversion, so that it separates rows and is not taken for a cell's byte 10.
    text += '\n';
  }
  return text;
}

std::uint64_t TextScreen::revision() const { return revision_; }

}  // namespace melotar
