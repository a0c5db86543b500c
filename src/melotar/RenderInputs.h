#pragma once
// What render takes, as the players take it: TUN files, worlds, ZIP archives
// and folders, each turned into the collections it holds, in the order given.
// A world becomes the collection the players make of it (songs titled
// "Board: object", the world's name as its title); a ZIP gives each of its
// worlds in archive order; a folder gives its TUN files, worlds and ZIPs
// sorted by name (its sub-folders too when asked). "-" is a TUN collection
// read from standard input.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "melotar/InputFile.h"
#include "world/ArchiveWorlds.h"

namespace melotar::cli {

// A collection made in memory (a world's), held in a temporary file for the
// readers that open it by name; removed when done and on an ending signal.
class HeldCollection {
 public:
  explicit HeldCollection(std::string_view text);
  ~HeldCollection();
  HeldCollection(const HeldCollection&) = delete;
  HeldCollection& operator=(const HeldCollection&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int cleanupSlot_ = -1;
};

struct RenderInput {
  std::string shownAs;         // in messages: the path, "game.zip/TOWN.ZZT"
  std::string world;           // {world}: the file's name without its extension
  std::string collectionPath;  // what the collection readers open
  // Holds what collectionPath reads while the input lives.
  std::shared_ptr<InputPath> copied;
  std::shared_ptr<HeldCollection> made;
};

// How an archive given whole is read: one walk that hands over each world's
// bytes as it is reached (world::ReadArchiveWorlds), so reading all the
// worlds of an archive costs one walk, not one per world.
using ArchiveWalker = std::function<int(const std::string& archivePath, const world::ArchiveVisitor& visitor)>;

// Throws CommandFailure naming the input that cannot be used (missing, not a
// regular file, a world that cannot be read, a folder with nothing to render).
std::vector<RenderInput> GatherRenderInputs(const std::vector<std::string>& given, bool recursive,
                                            const ArchiveWalker& walkArchive = world::ReadArchiveWorlds);

}  // namespace melotar::cli
