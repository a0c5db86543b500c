#pragma once
// A directory list: the current path's directories from "/" down, then its
// sub-directories (hidden "." ones left out, sorted by name without regard
// to case). Arrows and a click select an entry (click); Enter or a double
// click enters it, which sets the path and fires change.
#include <string>

#include "forms/ListControl.h"

namespace melotar::forms {

class DirList : public ListControl {
 public:
  // Starts on the current directory of the process.
  DirList(Form& form, std::string name, int index);

  // The current path: absolute, "/" separated, no trailing "/" except for
  // the root "/" itself.
  const std::string& path() const { return path_; }
  // Changes to `path` (absolute, or relative to the current path), reads
  // it and fires change when the path differs. A path that is not a
  // readable directory is RunTimeError 76 ("Path not found") and changes
  // nothing.
  void setPath(const std::string& path);
  // Reads the current path again (no event).
  void refreshEntries();
  void formLoaded() override { refreshEntries(); }
  // The full path of entry i.
  std::string entryPath(int i) const;
  // The entry of the current path itself.
  int currentEntry() const { return currentEntry_; }

 protected:
  std::string displayText(int i) const override;
  void activateSelected() override;

 private:
  std::string path_;
  int currentEntry_ = 0;
};

}  // namespace melotar::forms
