/*
 * Lists the regular files of one directory whose names fit a pattern. Path, pattern and refresh
 * calls all read the directory anew through matchingFiles and hand the names to the list base;
 * they differ in what happens to the selection, to an unreadable directory and to the path event.
 */
#include "forms/FileList.h"

#include <cctype>

#include "common/AsciiText.h"
#include "common/Cp437.h"
#include "common/RunTimeError.h"
#include "forms/PathText.h"
#include "platform/DirectoryListing.h"

namespace melotar::forms {

namespace {

bool globMatches(std::string_view name, std::string_view glob) {
  // Iterative * / ? matching with one backtrack point, ignoring case.
  std::size_t n = 0, g = 0, starG = std::string_view::npos, starN = 0;
  const auto same = [](char a, char b) { return equalIgnoringAsciiCase(a, b); };
  while (n < name.size()) {
    // A "*" in the glob is kept out of the literal comparison, so it stays a wildcard even where
    // the name itself holds a "*".
    if (g < glob.size() && (glob[g] == '?' || (glob[g] != '*' && same(glob[g], name[n])))) {
      ++n;
      ++g;
    } else if (g < glob.size() && glob[g] == '*') {
      starG = g++;
      starN = n;
    } else if (starG != std::string_view::npos) {
      // On a mismatch the last "*" swallows one more character and matching resumes after it. For
      // "a.b.c" against "*.c" the first "." fits, "c" fails on "b", and the star grows until it
      // covers "a.b".
      g = starG + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (g < glob.size() && glob[g] == '*') ++g;
  return g == glob.size();
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The visible normal files of `path` that match, sorted; nullopt when the
// directory cannot be read.
std::optional<std::vector<std::string>> matchingFiles(const std::string& path, const std::string& pattern) {
  DirectoryListing listing = ListDirectory(path, [&pattern](const std::string& name, bool regularFile) {
    return regularFile && FileList::matches(name, pattern);
  });
  if (!listing.opened) return std::nullopt;
  return std::move(listing.files);
}

}  // namespace

// Tries the patterns between semicolons in turn, without the spaces around them: "a.md" fits
// "*.txt; *.md" by the second. Empty parts match nothing, so an empty pattern lists no files.
bool FileList::matches(const std::string& name, const std::string& pattern) {
  std::string_view rest = pattern;
  while (true) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view one = trimmed(rest.substr(0, semicolon));
    // "*.*" is every file, with an extension or without, as on DOS.
    if (one == "*.*" || (!one.empty() && globMatches(name, one))) return true;
    if (semicolon == std::string_view::npos) return false;
    rest.remove_prefix(semicolon + 1);
  }
}

FileList::FileList(Form& form, std::string name, int index)
    : ListControl(form, std::move(name), index), path_(currentPath()) {
  if (auto names = matchingFiles(path_, pattern_)) setEntries(std::move(*names));
}

void FileList::setPath(const std::string& path) {
  const std::string resolved = resolvePath(path_, path);
  // The new directory is read before path_ changes, so a failure throws with path and entries
  // untouched.
  auto names = matchingFiles(resolved, pattern_);
  if (!names) throw RunTimeError(err::kPathNotFound, path);
  // The same directory again only refreshes, which keeps the selection and fires no path event.
  if (resolved == path_) {
    refreshEntries();
    return;
  }
  path_ = resolved;
  setEntries(std::move(*names));
  fire(onPathChange);
}

void FileList::setPattern(std::string pattern) {
  pattern_ = std::move(pattern);
  auto names = matchingFiles(path_, pattern_);
  // An unreadable directory empties the list here instead of throwing as setPath does.
  setEntries(names ? std::move(*names) : std::vector<std::string>{});
}

std::string FileList::displayText(int i) const { return fileNameForScreen(list(i)); }

void FileList::refreshEntries() {
  // The selected name is copied before the entries are replaced and then looked up in the new
  // ones, as its index may have moved. If the file is gone, keep stays -1.
  const std::string selected = text();
  auto names = matchingFiles(path_, pattern_);
  std::vector<std::string> entries = names ? std::move(*names) : std::vector<std::string>{};
  int keep = -1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!selected.empty() && entries[i] == selected) keep = static_cast<int>(i);
  }
  setEntries(std::move(entries), keep);
}

}  // namespace melotar::forms
