#pragma once
// Where the file browser stands: the current directory, or a folder of a ZIP
// archive in it, or a folder of a ZIP inside that ZIP (one level deep); and
// the moves between them that ".." and Enter make.
#include <optional>
#include <string>
#include <vector>

#include "world/ArchiveWorlds.h"
#include "world/WorldCollection.h"

namespace melotar {

struct BrowserPlace {
  std::string archive;   // a ZIP file in the current directory shown as a folder, or ""
  std::string folder;    // the folder inside it: "" its top, else a path ending in "/"
  std::string selected;  // the entry to highlight first, as listed; "" for the first
  std::string notice;    // shown once on the information row instead of the entry's details
  // The world inside the archive that was chosen, by its place there; the
  // name returned for it is only shown.
  std::optional<world::ArchivePath> member;
  // A ZIP member of `archive` shown as a folder in its turn (then `folder`
  // is a folder inside it), and the folder of `archive` it was entered from.
  std::optional<world::ArchiveMember> inside;
  std::string outerFolder;
};

// The archive (and the ZIP inside it) as the count row names it.
std::string ArchiveShownPath(const BrowserPlace& place);

// ".." in an archive: up one folder; from the top of the archive shown, back
// to the outer archive's folder, or out onto the directory. Returns the entry
// to highlight where it leads.
std::string ClimbOneFolder(BrowserPlace& place);

// The members of the archive shown (its worlds, then the members named like
// ZIP archives), what could not be read going to `problems`; for a ZIP
// inside a ZIP, its bytes are read into `insideBytes`.
std::vector<world::ArchiveMember> ListPlaceMembers(const BrowserPlace& place, std::string& insideBytes,
                                                   std::vector<std::string>& problems);

// Enter on a ZIP member of the outer archive: its top is listed next.
void EnterInnerArchive(BrowserPlace& place, const world::ArchiveMember& zip);

// The world `member` of the archive shown, as the collection names it, and
// the name shown for it ("GAME.ZIP/INNER.ZIP/TOWN.ZZT").
world::ArchivePath ChosenWorld(const BrowserPlace& place, const world::ArchiveMember& member);
std::string ChosenWorldName(const BrowserPlace& place, const world::ArchiveMember& member);

}  // namespace melotar
