#pragma once
// What render takes, as the players take it: TUN files, worlds, ZIP archives
// and folders, each turned into the collections it holds, in the order given.
// A world becomes the collection the players make of it (songs titled
// "Board: object", the world's name as its title); a ZIP gives each of its
// worlds in archive order; a folder gives its TUN files, worlds and ZIPs
// sorted by name (its sub-folders too when asked). "-" is a TUN collection
// read from standard input.
#include <functional>
#include <string>
#include <vector>

#include "melotar/InputFile.h"
#include "world/ArchiveWorlds.h"

namespace melotar {

struct RenderInput {
  std::string shownAs;  // in messages: the path, "game.zip/TOWN.ZZT"
  std::string world;    // {world}: the file's name without its extension
  // The bytes: the file itself for a TUN file; a world's collection (and
  // what standard input held) in memory, shown as shownAs.
  CollectionSource collection;
  bool madeOfWorld = false;  // the players' collection of a world
};

// How an archive given whole is read: one walk that hands over each world's
// bytes as it is reached (world::ReadArchiveWorlds), so reading all the
// worlds of an archive costs one walk, not one per world.
using ArchiveWalker = std::function<int(const std::string& archivePath, const world::ArchiveVisitor& visitor)>;

// Throws CommandFailure naming the input that cannot be used (missing, not a
// regular file, a world that cannot be read, a folder with nothing to render).
std::vector<RenderInput> GatherRenderInputs(const std::vector<std::string>& given, bool recursive,
                                            const ArchiveWalker& walkArchive = world::ReadArchiveWorlds);

}  // namespace melotar
