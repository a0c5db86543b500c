/*
 * Holds one line of text and a cursor, an offset from 0 to the text's length. Keys and clicks
 * change these two and then call refresh(). No scroll position is stored: firstShown() derives it
 * from the cursor, and drawing, cursorCell() and click handling share it, so they agree on which
 * character stands in which cell.
 */
#include "forms/TextBox.h"

#include <algorithm>

#include "forms/Painter.h"
#include "terminal/Keys.h"

namespace melotar::forms {

void TextBox::setText(std::string text) {
  // Compared before the move overwrites text_. Setting the same text again still puts the cursor
  // at the end but does not fire onChange.
  const bool changed = text != text_;
  text_ = std::move(text);
  cursor_ = static_cast<int>(text_.size());
  refresh();
  if (changed) fire(onChange);
}

int TextBox::textRow() const { return rect().height >= 3 ? rect().height / 2 : 0; }
int TextBox::innerLeft() const { return rect().height >= 3 ? 1 : 0; }
// At least 1, so that firstShown() never passes the cursor, however narrow the box is.
int TextBox::innerWidth() const { return std::max(1, rect().width - 2 * innerLeft()); }

// The text scrolls sideways just enough to keep the cursor inside the box.
int TextBox::firstShown() const { return std::max(0, cursor_ - innerWidth() + 1); }

void TextBox::draw(Painter& painter) const {
  const ColorPair colors = this->colors();
  painter.fill({0, 0, rect().height, rect().width}, ' ', colors);
  if (rect().height >= 3) painter.box({0, 0, rect().height, rect().width}, LineStyle::Single, colors);
  const int first = firstShown();
  if (first < static_cast<int>(text_.size())) {
    painter.text(textRow(), innerLeft(), std::string_view(text_).substr(static_cast<std::size_t>(first)), colors,
                 innerWidth());
  }
}

std::optional<std::pair<int, int>> TextBox::cursorCell() const {
  // With an inner width of 10 and the cursor at 12, the text shows from offset 3 and the cursor
  // stands in the tenth inner cell, the last one.
  return std::make_pair(textRow(), innerLeft() + cursor_ - firstShown());
}

void TextBox::edited() {
  refresh();
  fire(onChange);
}

bool TextBox::handleKey(const std::string& key) {
  const int size = static_cast<int>(text_.size());
  if (key == keys::kLeft) {
    cursor_ = std::max(0, cursor_ - 1);
  } else if (key == keys::kRight) {
    cursor_ = std::min(size, cursor_ + 1);
  } else if (key == keys::kHome) {
    cursor_ = 0;
  } else if (key == keys::kEnd) {
    cursor_ = size;
  } else if (key == keys::kBackspace) {
    // Nothing to erase: the key still counts as handled, but onChange does not fire.
    if (cursor_ == 0) return true;
    text_.erase(static_cast<std::size_t>(cursor_ - 1), 1);
    --cursor_;
    edited();
    return true;
  } else if (key == keys::kDelete) {
    if (cursor_ >= size) return true;
    text_.erase(static_cast<std::size_t>(cursor_), 1);
    edited();
    return true;
  } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 && key[0] != 127) {
    text_.insert(static_cast<std::size_t>(cursor_), 1, key[0]);
    ++cursor_;
    edited();
    return true;
  } else {
    return false;
  }
  refresh();
  return true;
}

void TextBox::handleMouse(int row, int col, bool /*doubleClick*/) {
  if (row == textRow()) {
    // A click past the text's end lands on its end. Moving the cursor can also scroll the text: at
    // width 10 with the cursor at 12, a click on the first inner cell gives 3, and the text then
    // shows from 0.
    cursor_ = std::clamp(firstShown() + col - innerLeft(), 0, static_cast<int>(text_.size()));
  }
  refresh();
  click();
}

}  // namespace melotar::forms
