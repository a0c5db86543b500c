#pragma once
// A file list: the names of the normal files (read-only ones included) of a
// directory that match a pattern without regard to case ("*.TUN" lists
// a.tun and B.Tun), hidden "." files left out, sorted by name without regard
// to case. Patterns use * and ?, several separated by ";".
#include <string>

#include "forms/ListControl.h"

namespace melotar::forms {

class FileList : public ListControl {
 public:
  // Starts on the current directory of the process with pattern "*.*".
  FileList(Form& form, std::string name, int index);

  const std::string& path() const { return path_; }
  // Reads `path` (absolute, or relative to the current path); clears the
  // selection and fires path change when the path differs. A path that is
  // not a readable directory is RunTimeError 76 and changes nothing.
  void setPath(const std::string& path);
  const std::string& pattern() const { return pattern_; }
  // Sets the pattern and reads the path again (selection cleared).
  void setPattern(std::string pattern);
  // Reads the current path again, keeping the selected name when present.
  void refreshEntries();
  void formLoaded() override { refreshEntries(); }
  // The selected file name, or "" (as text()).
  std::string fileName() const { return text(); }

  // Whether `name` matches `pattern` (the rule above); for the engine and tests.
  static bool matches(const std::string& name, const std::string& pattern);

 protected:
  // A name in UTF-8 shows in CP437 glyphs; list() keeps the real name.
  std::string displayText(int i) const override;

 private:
  std::string path_;
  std::string pattern_ = "*.*";
};

}  // namespace melotar::forms
