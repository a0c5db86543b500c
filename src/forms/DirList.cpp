#include "forms/DirList.h"

#include "common/Cp437.h"
#include "common/RunTimeError.h"
#include "forms/PathText.h"
#include "platform/DirectoryListing.h"

namespace melotar::forms {

namespace {

// The visible sub-directories of `path`, sorted; nullopt when it cannot be read.
std::optional<std::vector<std::string>> subdirectories(const std::string& path) {
  DirectoryListing listing = ListDirectory(path);
  if (!listing.opened) return std::nullopt;
  return std::move(listing.directories);
}

// The parts of an absolute path: "/" first, then each directory name.
std::vector<std::string> ancestors(const std::string& path) {
  std::vector<std::string> parts{"/"};
  std::size_t start = 1;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

DirList::DirList(Form& form, std::string name, int index)
    : ListControl(form, std::move(name), index), path_(currentPath()) {
  refreshEntries();
}

void DirList::setPath(const std::string& path) {
  const std::string resolved = resolvePath(path_, path);
  const auto names = subdirectories(resolved);
  if (!names) throw RunTimeError(err::kPathNotFound, path);
  const bool changed = resolved != path_;
  path_ = resolved;
  refreshEntries();
  if (changed) fire(onChange);
}

void DirList::refreshEntries() {
  std::vector<std::string> entries = ancestors(path_);
  currentEntry_ = static_cast<int>(entries.size()) - 1;
  if (const auto names = subdirectories(path_)) entries.insert(entries.end(), names->begin(), names->end());
  setEntries(std::move(entries), currentEntry_);
}

std::string DirList::entryPath(int i) const {
  const std::string& entry = list(i);
  if (i > currentEntry_) return path_ == "/" ? "/" + entry : path_ + "/" + entry;
  std::string path;
  for (int k = 1; k <= i; ++k) path += "/" + list(k);
  return path.empty() ? std::string("/") : path;
}

// Ancestors indented by their depth, sub-directories one step further; a
// name in UTF-8 in CP437 glyphs.
std::string DirList::displayText(int i) const {
  const int depth = i <= currentEntry_ ? i : currentEntry_ + 1;
  return std::string(static_cast<std::size_t>(depth), ' ') + fileNameForScreen(list(i));
}

// Entering a directory that cannot be read leaves the list where it was.
void DirList::activateSelected() {
  if (selectedIndex() < 0) return;
  try {
    setPath(entryPath(selectedIndex()));
  } catch (const RunTimeError&) {
    refreshEntries();
  }
  doubleClick();
}

}  // namespace melotar::forms
