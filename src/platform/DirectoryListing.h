#pragma once
// Directory listings read directly from the file system, as the programs show
// them: names that start with "." are hidden, and names sort without regard
// to case.
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace melotar {

struct DirectoryListing {
  bool opened = false;                   // the directory could be opened
  std::error_code error;                 // why it could not be read, wholly or part way
  std::vector<std::string> directories;  // sub-directories, links to directories included
  std::vector<std::string> files;        // the other entries that the filter kept
};

// Decides which entries that are not directories a listing keeps, by name and
// by whether the entry is a regular file (or a link to one).
using FileFilter = std::function<bool(const std::string& name, bool regularFile)>;

// Lists `directory`: its visible sub-directories and the visible other entries
// that `keepFile` accepts (none without a filter). Each list is sorted by name
// with ASCII letters in lower case, bytes compared as unsigned (so names with
// bytes of 128 and above come after the ASCII ones), names equal but for case
// by the names themselves. An error part way leaves what was read before it.
DirectoryListing ListDirectory(const std::string& directory, const FileFilter& keepFile = {});

// The order of a listing's names, for lists that do not come from a
// directory (the folders and files inside an archive).
bool NameLessIgnoringCase(const std::string& a, const std::string& b);
void SortNamesIgnoringCase(std::vector<std::string>& names);

}  // namespace melotar
