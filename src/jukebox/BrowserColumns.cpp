/*
 * Maps a 1-based list of entries to screen cells and back, filling each column downwards before
 * the next. drawEntry() and entryAt() are inverse calculations over the same constants and
 * firstColumn_, so a change to the layout must reach both. 0 stands for "no entry" throughout.
 */
#include "jukebox/BrowserColumns.h"

#include <algorithm>

#include "common/AsciiText.h"
#include "common/Cp437.h"
#include "jukebox/BrowserEntries.h"
#include "jukebox/Widgets.h"

namespace melotar {
namespace {

constexpr std::size_t kColumnWidthCols = 12;
constexpr int kFirstEntryRow = 5;
constexpr int kFirstEntryCol = 8;

// Colours: directory 14 on 0 (highlight on 1); file 7 on 0, highlighted 15 on 1.
constexpr int kDirectoryFg = 14;
constexpr int kFileFg = 7;
constexpr int kFileHighlightFg = 15;
constexpr int kNormalBg = 0;
constexpr int kHighlightBg = 1;

}  // namespace

void BrowserColumns::setEntries(std::vector<std::string> entries) {
  // Nothing is redrawn here; the new list shows only after draw().
  entries_ = std::move(entries);
  firstColumn_ = 0;
}

int BrowserColumns::indexOf(const std::string& entry) const {
  const auto it = std::find(entries_.begin(), entries_.end(), entry);
  return it == entries_.end() ? 0 : static_cast<int>(it - entries_.begin()) + 1;
}

int BrowserColumns::firstStartingWith(const std::string& lowerCasePrefix) const {
  // Starts at 2 because entry 1 is "..", which typing must not reach.
  for (int k = 2; k <= count(); ++k) {
    if (asciiLowerCase(EntryName(entry(k))).starts_with(lowerCasePrefix)) return k;
  }
  return 0;
}

int BrowserColumns::jumpTo(std::string& typed, const std::string& letter) const {
  typed += asciiLowerCase(letter);
  int k = firstStartingWith(typed);
  // With "ma" typed, a "z" that no name continues drops the "ma" and searches for "z" alone. A
  // single letter is not searched for twice; if it fails, it stays in `typed` and the next letter
  // replaces it in the same way.
  if (k == 0 && typed.size() > 1) {
    typed = asciiLowerCase(letter);
    k = firstStartingWith(typed);
  }
  return k;
}

void BrowserColumns::draw() {
  DrawBox(screen_, 5, 7, 19, 58, 0, "");
  screen_.setColor(7, 0);
  for (int k = 1; k <= count(); ++k) drawEntry(k, false);
}

void BrowserColumns::drawEntry(int k, bool highlighted) {
  // entry() does not check its index, so numbers outside the list stop here.
  if (k < 1 || k > count()) return;
  // Entry 30 is in column 2 (29 / 14), at row 1 of it (29 % 14); with firstColumn_ at 1 it is
  // drawn in the second visible column.
  const int column = (k - 1) / kEntriesPerColumn - firstColumn_;
  if (column < 0 || column >= kVisibleColumns) return;
  const int row = (k - 1) % kEntriesPerColumn;
  const bool directory = IsDirectoryEntry(entry(k));
  const int fg = directory ? kDirectoryFg : (highlighted ? kFileHighlightFg : kFileFg);
  screen_.setColor(fg, highlighted ? kHighlightBg : kNormalBg);
  screen_.locate(kFirstEntryRow + row, kFirstEntryCol + static_cast<int>(kColumnWidthCols) * column);
  // A name longer than the column is cut, its last cell a "~" as in short
  // DOS names, so that columns never overlap; the information row shows the
  // whole name.
  const std::string text = fileNameForScreen(entry(k));
  const std::size_t shownLength = IsDirectoryEntry(text) ? text.size() - 1 : text.size();
  // A file name of 13 characters prints its first 11 and the "~", 12 cells in all.
  if (shownLength > kColumnWidthCols) {
    screen_.print(std::string_view(text).substr(0, kColumnWidthCols - 1));
    screen_.print("~");
  } else {
    screen_.print(text);
  }
}

// Scrolls by the fewest columns that bring k into view: going from first column 0 to an entry in
// column 5 gives 5 - 4 + 1 = 2. The redraw paints every entry in its normal colours, so a
// highlight has to be drawn after this call.
void BrowserColumns::scrollTo(int k) {
  const int column = (k - 1) / kEntriesPerColumn;
  int first = firstColumn_;
  if (column < first) first = column;
  if (column >= first + kVisibleColumns) first = column - kVisibleColumns + 1;
  if (first != firstColumn_) {
    firstColumn_ = first;
    draw();
  }
}

int BrowserColumns::entryAt(int row, int col) const {
  const int shownRow = row - kFirstEntryRow;
  const int shownCol = col - kFirstEntryCol;
  // A negative column must be refused before the division, which rounds towards zero: -1 / 12
  // would be column 0.
  if (shownRow < 0 || shownRow >= kEntriesPerColumn || shownCol < 0) return 0;
  const int column = shownCol / static_cast<int>(kColumnWidthCols);
  if (column >= kVisibleColumns) return 0;
  const int k = (firstColumn_ + column) * kEntriesPerColumn + shownRow + 1;
  // The last column may be partly filled, so cells below its last entry give 0.
  return k <= count() ? k : 0;
}

}  // namespace melotar
