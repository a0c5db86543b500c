#pragma once
// What the players open in place of a TUN file: a world, or a world inside a
// ZIP archive named by a path through the archive ("GAME.ZIP/TOWN.ZZT", the
// archive standing as a folder). The collection is made in memory by
// MakePlayerCollection; the world and the archive are only read.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace melotar::world {

// A world or an archive the player cannot make a collection of; the message
// names no file ("larger than 64 MB, not read").
struct WorldNotPlayable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ArchivePath {
  std::filesystem::path archive;  // the ZIP file itself
  std::string member;             // the path inside it
};

// The archive and member a path names when one of its folders is a ZIP file
// (a regular file whose name ends in .zip in any case).
std::optional<ArchivePath> SplitArchivePath(const std::filesystem::path& path);

// True when the players open `path` as a world (by its extension), also
// inside an archive, or as an archive (the songs of all its worlds).
bool IsPlayableWorldPath(const std::filesystem::path& path);

// The TUN text of the world at `path`; throws WorldNotPlayable.
std::string PlayerCollectionText(const std::filesystem::path& path, const std::string& dateText,
                                 const std::string& timeText);

}  // namespace melotar::world
