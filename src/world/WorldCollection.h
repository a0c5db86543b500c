#pragma once
// What the players open in place of a TUN file: a world, or a world inside a
// ZIP archive named by a path through the archive ("GAME.ZIP/TOWN.ZZT", the
// archive standing as a folder). The collection is made in memory by
// MakePlayerCollection; the world and the archive are only read. A world
// already in memory makes its collection without any file.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/ByteSource.h"
#include "world/ArchiveWorlds.h"

namespace melotar::world {

// A world or an archive the player cannot make a collection of; the message
// names no file ("larger than 64 MB, not read").
struct WorldNotPlayable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ArchivePath {
  std::filesystem::path archive;  // the ZIP file itself
  std::string member;             // the member's name inside it, as the archive holds it
  // Its place in the archive (ArchiveMember::place), which tells two members
  // of one name apart; without it, the first member of the name.
  std::optional<std::size_t> place;
  // When set, the world lies in this ZIP member of `archive` (a ZIP inside
  // a ZIP, opened one level deep), and `member` and `place` name it there.
  std::optional<ArchiveMember> inside;
};

// The archive and member a path names when one of its folders is a ZIP file
// (a regular file whose name ends in .zip in any case).
std::optional<ArchivePath> SplitArchivePath(const std::filesystem::path& path);

// True when the players open `path` as a world (by its extension), also
// inside an archive, or as an archive (the songs of all its worlds).
bool IsPlayableWorldPath(const std::filesystem::path& path);

// The TUN text of a world held in memory; `fileTitle` (its file name
// without the extension) is the title when the world has none. Throws
// WorldNotPlayable.
std::string PlayerCollectionFromBytes(std::string_view worldBytes, std::string_view fileTitle,
                                      const std::string& dateText, const std::string& timeText,
                                      const std::function<void()>& heartbeat = {});

// Opens a world file that is neither an archive nor in one for reading
// (platform's OpenWorldIfRegular): nullptr when the name holds no regular
// file, RunTimeError when it cannot be opened.
using OpenWorldFile = std::function<std::unique_ptr<ByteSource>(const std::string& path)>;

// The TUN text of the world at `path`, a plain world read through
// `openWorld`; throws WorldNotPlayable, or the file's own RunTimeError. Of an
// archive, the members that could not be read are left out, and `skipped`,
// when given, receives them ("NAME: why", or the archive's own problem).
// `heartbeat`, when given, is called often while an archive is read (see
// ArchiveVisitor::heartbeat).
std::string PlayerCollectionText(const std::filesystem::path& path, const std::string& dateText,
                                 const std::string& timeText, const OpenWorldFile& openWorld,
                                 std::vector<std::string>* skipped = nullptr,
                                 const std::function<void()>& heartbeat = {});
// The same for one member of an archive, read from the archive whatever its
// name says (an absolute name or ".." names no file on disk).
std::string PlayerCollectionText(const ArchivePath& member, const std::string& dateText, const std::string& timeText,
                                 const std::function<void()>& heartbeat = {});

}  // namespace melotar::world
