#pragma once
// One walk over a ZIP archive's members with libarchive, for ArchiveWorlds:
// every member is met once, in the order of its data; `wanted` decides per
// world member whether its data is read, and `done` ends the walk early.
#include <functional>
#include <string>

#include "world/ArchiveWorlds.h"

namespace melotar::world {

struct ArchiveWalk {
  // Whether a world member's data is read; all are read without it.
  std::function<bool(const ArchiveMember& member)> wanted;
  // Checked after each member: true ends the walk.
  std::function<bool()> done;
};

// Returns the number of world members read whole.
int WalkArchive(const std::string& archivePath, const ArchiveVisitor& visitor, const ArchiveWalk& walk);

}  // namespace melotar::world
