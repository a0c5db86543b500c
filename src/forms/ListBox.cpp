/*
 * Adds and removes list entries while keeping the selection on the same entry.
 */
#include "forms/ListBox.h"

#include "common/RunTimeError.h"

namespace melotar::forms {

void ListBox::addItem(std::string entry) {
  entries().push_back(std::move(entry));
  refresh();
}

void ListBox::removeItem(int i) {
  if (i < 0 || i >= listCount()) {
    throw RunTimeError(kInvalidPropertyValue, name() + ".RemoveItem " + std::to_string(i));
  }
  entries().erase(entries().begin() + i);
  // With entry 4 selected, removing entry 1 makes the selection 3; removing entry 4 itself clears
  // it.
  const int selected = selectedIndex();
  if (selected == i) {
    selectSilently(-1);
  } else if (selected > i) {
    selectSilently(selected - 1);
  }
  setTopIndex(topIndex());
}

void ListBox::clear() { setEntries({}); }

}  // namespace melotar::forms
