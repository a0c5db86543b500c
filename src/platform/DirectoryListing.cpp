#include "platform/DirectoryListing.h"

#include <algorithm>
#include <filesystem>

#include "common/AsciiText.h"

namespace melotar {

namespace {

namespace fs = std::filesystem;

}  // namespace

bool NameLessIgnoringCase(const std::string& a, const std::string& b) {
  const auto lowerLess = [](char x, char y) {
    return static_cast<unsigned char>(asciiLower(x)) < static_cast<unsigned char>(asciiLower(y));
  };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lowerLess)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lowerLess)) return false;
  return a < b;  // names equal but for case: a fixed order all the same
}

void SortNamesIgnoringCase(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), NameLessIgnoringCase);
}

DirectoryListing ListDirectory(const std::string& directory, const FileFilter& keepFile) {
  DirectoryListing listing;
  fs::directory_iterator it(directory, listing.error);
  listing.opened = !listing.error;
  for (; !listing.error && it != fs::directory_iterator(); it.increment(listing.error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    // An entry whose type cannot be read (a looping link) counts as no
    // directory and no regular file.
    std::error_code typeError;
    if (it->is_directory(typeError)) {
      listing.directories.push_back(name);
    } else if (keepFile && keepFile(name, it->is_regular_file(typeError))) {
      listing.files.push_back(name);
    }
  }
  SortNamesIgnoringCase(listing.directories);
  SortNamesIgnoringCase(listing.files);
  return listing;
}

}  // namespace melotar
