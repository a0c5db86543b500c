#pragma once
// What the jukebox file browser lists: the entries of a directory, or of a
// folder inside a ZIP archive shown as a directory, and what kind of file
// each one is.
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "world/ArchiveWorlds.h"

namespace melotar {

// Character 255 ends a directory entry; it is the only mark that tells a
// directory from a file and shows as a blank cell.
inline constexpr char kDirectoryMark = '\xFF';

inline bool IsDirectoryEntry(std::string_view entry) { return !entry.empty() && entry.back() == kDirectoryMark; }
// A directory entry's name without its mark; a file entry as it is.
inline std::string EntryName(std::string_view entry) {
  return std::string(IsDirectoryEntry(entry) ? entry.substr(0, entry.size() - 1) : entry);
}

// ".tun" in any case.
bool IsTunFileName(std::string_view name);

// What the information row calls a file: "ZZT world", "Super ZZT world",
// "saved game", "board", "ZIP archive", else "JUKEBOX file".
std::string_view KindOfFile(std::string_view name);

// The entries of one listing of `directory`: "..", then the sub-directories,
// then the files whose names end in ".tun", ".zzt", ".szt", ".sav" or ".zip"
// in any case (TUN files, worlds, saved games, archives), each group sorted by
// name without regard to case; names that start with "." are left out.
// Directory entries carry kDirectoryMark at their end. Returns the number of
// TUN files through `tunCount`. Bytes compare as unsigned, so names with
// bytes of 128 and above (CP437 letters, UTF-8) sort after the ASCII ones.
// When the directory cannot be read (wholly or part way), `listingError`, if
// given, receives the error and the entries hold what could be read.
std::vector<std::string> ListBrowserEntries(const std::string& directory, int& tunCount,
                                            std::error_code* listingError = nullptr);

// One folder of an archive, listed as a directory is: "..", its sub-folders
// (marked), then its worlds (and the ZIP archives in it, which are named but
// not opened) by their names in the folder, each group sorted as a
// directory's. `folder` is "" for the archive's top, else a path inside
// it ending in "/". `members[k]` is the member of file entry k (0 for the
// directories), so a name shown is never taken for a path on disk.
struct ArchiveFolder {
  std::vector<std::string> entries;
  std::vector<std::size_t> members;  // index into the members listed, per entry
  std::int64_t worldsBelow = 0;      // worlds in the folder and the folders inside it, not archives
};
ArchiveFolder ListArchiveFolder(const std::vector<world::ArchiveMember>& members, const std::string& folder);

// The folder that holds `folder` inside an archive ("a/b/" -> "a/", "a/" -> "").
std::string ParentArchiveFolder(const std::string& folder);

// The count row of a directory's listing: "No TUNs", "3 TUNs", and the
// worlds and archives beside them where there are any ("1 TUNs, 2 worlds/ZIPs",
// "3 TUNs, 1 world/ZIP": "TUNs" is the player's own wording at any count).
std::string TunCountText(int tunCount, int otherFiles);

// The count row inside an archive: "2 worlds in GAME.ZIP/folder", the
// worlds of the folder and of the folders inside it.
std::string ArchiveCountText(std::int64_t worlds, const std::string& archive, const std::string& folder);

// Deletes the TUN file `name` that the user agreed to delete; "" when it is
// gone, else why not ("read-only", the system's message).
std::string DeleteTunFile(const std::string& name);

// True for a file without any write permission: read-only, as a DOS file
// with that attribute, so the player neither deletes nor writes it, whoever
// runs it.
bool IsReadOnlyFile(const std::string& name);

}  // namespace melotar
