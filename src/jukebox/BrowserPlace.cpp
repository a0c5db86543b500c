/*
 * Moves a BrowserPlace between folders, an archive and a ZIP inside it, and lists the members
 * where it stands. `folder` belongs to the innermost archive shown; while `inside` is set,
 * `outerFolder` keeps the way back. Entering and climbing must therefore change the three
 * together.
 */
#include "jukebox/BrowserPlace.h"

#include <filesystem>
#include <stdexcept>

#include "jukebox/BrowserEntries.h"

namespace melotar {

std::string ArchiveShownPath(const BrowserPlace& place) {
  return place.inside ? place.archive + "/" + place.inside->name : place.archive;
}

std::string ClimbOneFolder(BrowserPlace& place) {
  if (!place.folder.empty()) {
    // From "a/b/" the place moves to "a/" and the result is "b" with the directory mark, spelt as
    // the parent's listing has it so that it can be found there.
    const std::string left = place.folder;
    place.folder = ParentArchiveFolder(place.folder);
    const std::string inner = left.substr(place.folder.size());
    return inner.substr(0, inner.size() - 1) + kDirectoryMark;
  }
  if (place.inside) {
    // Only the last part of the name, as a folder lists its files, and without a mark because a
    // ZIP is a file entry. It is taken before reset() destroys the member.
    std::string left = std::filesystem::path(place.inside->name).filename().string();
    place.folder = place.outerFolder;
    place.outerFolder.clear();
    place.inside.reset();
    return left;
  }
  std::string left = place.archive;
  place.archive.clear();
  place.folder.clear();
  return left;
}

std::vector<world::ArchiveMember> ListPlaceMembers(const BrowserPlace& place, std::string& insideBytes,
                                                   std::vector<std::string>& problems) {
  std::vector<world::ArchiveMember> members;
  std::vector<world::ArchiveMember> archives;
  try {
    insideBytes = place.inside ? world::ReadArchiveInArchive(place.archive, *place.inside) : std::string();
    members = place.inside ? world::ListArchiveWorldsInBytes(insideBytes, &problems, &archives)
                           : world::ListArchiveWorlds(place.archive, &problems, &archives);
  } catch (const std::runtime_error& error) {
    problems.emplace_back(error.what());
  }
  members.insert(members.end(), archives.begin(), archives.end());
  return members;
}

void EnterInnerArchive(BrowserPlace& place, const world::ArchiveMember& zip) {
  // Saved before `folder` is cleared. There is room for one return folder only, so this must not
  // be called while `inside` is already set.
  place.outerFolder = place.folder;
  place.folder.clear();
  place.inside = zip;
}

world::ArchivePath ChosenWorld(const BrowserPlace& place, const world::ArchiveMember& member) {
  // `place.inside` goes along, empty or not, because the member's name and place count within the
  // innermost archive.
  return world::ArchivePath{place.archive, member.name, member.place, place.inside};
}

std::string ChosenWorldName(const BrowserPlace& place, const world::ArchiveMember& member) {
  return ArchiveShownPath(place) + "/" + member.name;
}

}  // namespace melotar
