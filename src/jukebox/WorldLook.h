#pragma once
// A look at a world before it is played: how many songs the player would
// find in it, or why it cannot be read. The browser shows the count on its
// information row and keeps a world without music from being opened.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "world/ArchiveWorlds.h"

namespace melotar {

struct WorldLook {
  bool readable = false;
  std::int64_t songs = 0;
  std::string problem;  // why it cannot be read, one line; "" when readable
};

// The world at a path on disk.
WorldLook LookAtWorldFile(const std::string& path);
// A world inside an archive.
WorldLook LookAtArchiveWorld(const std::string& archivePath, const world::ArchiveMember& member);
// A world's bytes, its file name's stem naming a world without a title.
WorldLook LookAtWorldBytes(std::string_view bytes, std::string_view fileTitle);

// "1 song", "23 songs".
std::string SongCountText(std::int64_t songs);

// The information row after a world's name: ": ZZT world, 23 songs, 80376
// bytes.", ": ZZT world, no music, 300 bytes." or ": ZZT world, 73959 bytes,
// unreadable."
std::string WorldDetails(std::string_view kind, const WorldLook& look, std::uint64_t sizeBytes);

// Why a world is not opened, as the browser's information row says it (a
// long name cut to fit): "Can't read NAME: why", "NAME holds no music"; ""
// when it has songs to play.
std::string WorldRefusal(const std::string& shownName, const WorldLook& look);

// The looks taken of one listing's worlds, each taken once.
class WorldLooks {
 public:
  const WorldLook& ofFile(const std::string& path);
  const WorldLook& ofMember(const std::string& archivePath, const world::ArchiveMember& member);
  // A member of a ZIP held in memory (one inside another).
  const WorldLook& ofMemberIn(std::string_view archiveBytes, const world::ArchiveMember& member);
  void clear();

 private:
  std::map<std::string, WorldLook> files_;
  std::map<std::size_t, WorldLook> members_;  // by their place in the archive
};

// The information row after the name of a member of an archive: a world's
// details, or for a ZIP inside it ": ZIP archive, N bytes."
// (a ZIP is entered as a folder, not looked into here).
// `look` is the member's, null for a ZIP.
std::string MemberDetails(const world::ArchiveMember& member, const WorldLook* look);

// The information row after the name of a file on disk: a world's details,
// a size, or ": size unknown".
std::string FileDetails(const std::string& name, WorldLooks& looks);

}  // namespace melotar
