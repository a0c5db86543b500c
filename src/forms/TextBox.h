#pragma once
// A one-line text box with a single border (the text on the middle row when
// the box is three rows tall). Editing: printable keys insert, Left/Right,
// Home, End, Backspace and Delete; every edit fires change.
#include <string>

#include "forms/Control.h"

namespace melotar::forms {

class TextBox : public Control {
 public:
  using Control::Control;

  const std::string& caption() const override { return text_; }
  void setCaption(std::string caption) override { setText(std::move(caption)); }
  std::string text() const override { return text_; }
  // Sets the text, moves the cursor to its end and fires change.
  void setText(std::string text) override;
  // Cursor position within the text, 0 .. text length.
  int cursorPosition() const { return cursor_; }

  bool takesFocus() const override { return true; }
  char accessLetter() const override { return 0; }
  void draw(Painter& painter) const override;
  bool handleKey(const std::string& key) override;
  void handleMouse(int row, int col, bool doubleClick) override;
  std::optional<std::pair<int, int>> cursorCell() const override;

 private:
  int textRow() const;
  int innerLeft() const;
  int innerWidth() const;
  int firstShown() const;
  void edited();

  std::string text_;
  int cursor_ = 0;
};

}  // namespace melotar::forms
