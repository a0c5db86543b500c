#pragma once
// The browser's entries on the screen: 14 to a column, columns 12 cells wide
// from screen row 5, column 8, four of them in the black listing area; a
// longer list scrolls by whole columns.
#include <string>
#include <vector>

#include "terminal/TextScreen.h"

namespace melotar {

class BrowserColumns {
 public:
  static constexpr int kEntriesPerColumn = 14;
  static constexpr int kVisibleColumns = 4;
  static constexpr int kEntriesPerPage = kEntriesPerColumn * kVisibleColumns;

  explicit BrowserColumns(TextScreen& screen) : screen_(screen) {}

  // New entries, shown from the first column.
  void setEntries(std::vector<std::string> entries);
  int count() const { return static_cast<int>(entries_.size()); }
  const std::string& entry(int k) const { return entries_[static_cast<std::size_t>(k - 1)]; }
  // The number (1-based) of an entry as listed; 0 when it is not listed.
  int indexOf(const std::string& entry) const;
  // The first entry after ".." whose name (without the directory mark)
  // starts with `prefix`, compared in lower case; 0 when none does.
  int firstStartingWith(const std::string& lowerCasePrefix) const;
  // A letter typed to jump to a name: added to `typed` (the letters so far,
  // in lower case), the first entry that starts with them; a letter that no
  // name continues starts `typed` anew with it. 0 when no entry matches.
  int jumpTo(std::string& typed, const std::string& letter) const;

  // The black area and every entry shown in it.
  void draw();
  // Entry k in its normal or highlighted colours, when its column shows.
  void drawEntry(int k, bool highlighted);
  // Scrolls, redrawing, so that entry k's column shows.
  void scrollTo(int k);
  // The entry shown at a screen cell, 0 where none is.
  int entryAt(int row, int col) const;

 private:
  TextScreen& screen_;
  std::vector<std::string> entries_;
  int firstColumn_ = 0;
};

}  // namespace melotar
