/*
 * Sorts paths by their last extension alone, lower-cased first, so "TOWN.ZZT" and "town.zzt" match
 * alike and no file is opened.
 */
#include "world/WorldFileNames.h"

#include "common/AsciiText.h"

namespace melotar::world {

bool IsWorldFileName(const std::filesystem::path& path) {
  const std::string extension = asciiLowerCase(path.extension().string());
  return extension == ".zzt" || extension == ".szt" || extension == ".sav" || extension == ".brd";
}

bool IsArchiveFileName(const std::filesystem::path& path) {
  return asciiLowerCase(path.extension().string()) == ".zip";
}

}  // namespace melotar::world
