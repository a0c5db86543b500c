#pragma once
// One walk over a ZIP archive's members with libarchive, for ArchiveWorlds:
// every member is met once, in the order of its data; `wanted` decides per
// world member whether its data is read, and `done` ends the walk early.
#include <functional>
#include <string>
#include <string_view>

#include "world/ArchiveWorlds.h"

namespace melotar::world {

struct ArchiveWalk {
  // Whether a world member's data is read; all are read without it.
  std::function<bool(const ArchiveMember& member)> wanted;
  // Members named like ZIP archives are read as world members are (for a
  // ZIP inside a ZIP, opened one level deep).
  bool readArchives = false;
  // Checked after each member: true ends the walk.
  std::function<bool()> done;
};

// Returns the number of world members read whole.
int WalkArchive(const std::string& archivePath, const ArchiveVisitor& visitor, const ArchiveWalk& walk);
// The same for an archive held in memory (a ZIP read out of another).
int WalkArchiveBytes(std::string_view archiveBytes, const ArchiveVisitor& visitor, const ArchiveWalk& walk);

}  // namespace melotar::world
