#pragma once
// What list boxes, directory lists and file lists share: entries shown in a
// single border, a selected index (-1 for none), scrolling, the arrow keys,
// PgUp/PgDn, Home/End, Enter (double click), Space (click) and the mouse.
#include <string>
#include <vector>

#include "forms/Control.h"

namespace melotar::forms {

class ListControl : public Control {
 public:
  using Control::Control;

  // The run-time error for an index a list does not have ("Invalid
  // property value").
  static constexpr int kInvalidPropertyValue = 380;

  int listCount() const { return static_cast<int>(entries_.size()); }
  // Entry i (0-based); a RunTimeError for an index outside the list.
  const std::string& list(int i) const;
  int selectedIndex() const { return selected_; }
  // Selects entry i, scrolls it into view and runs the click handler (also
  // when it was selected already). -1 clears the selection without a click.
  // An index below -1 or beyond the last entry is refused with RunTimeError
  // 380 ("Invalid property value") and changes nothing.
  virtual void setSelectedIndex(int i);
  // The first entry shown.
  int topIndex() const { return top_; }
  void setTopIndex(int i);
  // The selected entry, or "" when none is selected.
  std::string text() const override;
  // Entries that fit inside the border.
  int visibleRows() const;

  bool takesFocus() const override { return true; }
  char accessLetter() const override { return 0; }
  void draw(Painter& painter) const override;
  bool handleKey(const std::string& key) override;
  void handleMouse(int row, int col, bool doubleClick) override;
  void rectChanged() override;

 protected:
  // Replaces the entries; the selection becomes `selected` (no event).
  void setEntries(std::vector<std::string> entries, int selected = -1);
  std::vector<std::string>& entries() { return entries_; }
  // How an entry is drawn (the directory list indents its tree).
  virtual std::string displayText(int i) const { return entries_[static_cast<std::size_t>(i)]; }
  // Enter or a double click on the selected entry.
  virtual void activateSelected() { doubleClick(); }
  // Moves the selection as a user does (runs click).
  void moveSelection(int i);
  void scrollIntoView();
  // The selection without the click event (and without the range check).
  void selectSilently(int i) {
    selected_ = i;
    scrollIntoView();
  }

 private:
  std::vector<std::string> entries_;
  int selected_ = -1;
  int top_ = 0;
};

}  // namespace melotar::forms
