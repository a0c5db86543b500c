#pragma once
// A list box of text entries in the order they were added.
#include <string>

#include "forms/ListControl.h"

namespace melotar::forms {

class ListBox : public ListControl {
 public:
  using ListControl::ListControl;

  // Appends an entry (redraws).
  void addItem(std::string entry);
  // Removes entry i; a RunTimeError 380 for an index outside the list. The
  // selection follows its entry and is cleared when that entry goes.
  void removeItem(int i);
  void clear();
};

}  // namespace melotar::forms
