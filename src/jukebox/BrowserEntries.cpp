/*
 * Builds the browser's lists for a directory on disk and for a folder inside an archive in one
 * form: ".." first, then directories ending in kDirectoryMark, then files. An archive has no
 * folder tree to read here, so ListArchiveFolder() derives one level of it from the members' full
 * names. The rest words the count rows and deletes TUN files, refusing read-only ones.
 */
#include "jukebox/BrowserEntries.h"

#include <algorithm>
#include <filesystem>

#include "common/AsciiText.h"
#include "common/Cp437.h"
#include "common/RunTimeError.h"
#include "jukebox/Widgets.h"
#include "platform/DirectoryListing.h"
#include "platform/FileAccess.h"
#include "world/WorldFileNames.h"

namespace melotar {
namespace {

namespace fs = std::filesystem;

bool isListedFile(const std::string& name) {
  return IsTunFileName(name) || world::IsWorldFileName(name) || world::IsArchiveFileName(name);
}

// A member's name as a path of folders inside the archive: empty parts, "."
// and ".." left out, so that an absolute name stands in folders of the
// archive like any other and no name climbs out of it.
std::string TreePath(std::string_view name) {
  // For example, "/a//../b.zzt" becomes "a/b.zzt": ".." is dropped, and does not cancel the part
  // before it.
  std::string path;
  for (std::size_t start = 0; start <= name.size();) {
    // Without a further "/", find() gives npos, which min() turns into the name's end; start then
    // passes the size and the loop stops.
    const std::size_t slash = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, slash - start);
    if (!part.empty() && part != "." && part != "..") {
      if (!path.empty()) path += '/';
      path += part;
    }
    start = slash + 1;
  }
  return path;
}

}  // namespace

bool IsTunFileName(std::string_view name) {
  constexpr std::string_view kExtension = ".tun";
  // A shorter name would make the subtraction below wrap round, and substr() would throw.
  if (name.size() < kExtension.size()) return false;
  return asciiLowerCase(name.substr(name.size() - kExtension.size())) == kExtension;
}

std::string_view KindOfFile(std::string_view name) {
  const std::string extension = asciiLowerCase(fs::path(name).extension().string());
  if (extension == ".zzt") return "ZZT world";
  if (extension == ".szt") return "Super ZZT world";
  if (extension == ".sav") return "saved game";
  if (extension == ".brd") return "board";
  if (extension == ".zip") return "ZIP archive";
  return "JUKEBOX file";
}

std::vector<std::string> ListBrowserEntries(const std::string& directory, int& tunCount,
                                            std::error_code* listingError) {
  // Any entry that is not a directory counts by its name, links that cannot
  // be followed included.
  const DirectoryListing listing =
      ListDirectory(directory, [](const std::string& name, bool) { return isListedFile(name); });
  if (listingError) *listingError = listing.error;

  std::vector<std::string> entries;
  entries.reserve(1 + listing.directories.size() + listing.files.size());
  // Present even when the listing failed, so the list is never empty and the way up remains.
  entries.push_back(std::string("..") + kDirectoryMark);
  for (const auto& d : listing.directories) entries.push_back(d + kDirectoryMark);
  tunCount = 0;
  for (const auto& f : listing.files) {
    entries.push_back(f);
    if (IsTunFileName(f)) ++tunCount;
  }
  return entries;
}

// Keeps `entries` and `members` the same length and in the same order, since a chosen entry is
// looked up in `members` by its position.
ArchiveFolder ListArchiveFolder(const std::vector<world::ArchiveMember>& members, const std::string& folder) {
  std::vector<std::string> folders;
  std::vector<std::pair<std::string, std::size_t>> memberOfFile;
  ArchiveFolder listed;
  for (std::size_t k = 0; k < members.size(); ++k) {
    const std::string name = TreePath(members[k].name);
    // `folder` has to be in TreePath() form with its final "/": "GAME/" then matches
    // "GAME/TOWN.ZZT" but not "GAMES/TOWN.ZZT".
    if (!name.starts_with(folder)) continue;
    // Counted before the split into folders and files, so worlds deeper down are included.
    if (!world::IsArchiveFileName(name)) ++listed.worldsBelow;
    const std::string rest = name.substr(folder.size());
    const std::size_t slash = rest.find('/');
    // In folder "a/", the member "a/b/c.zzt" leaves "b/c.zzt" and adds only the sub-folder "b",
    // once however many members lie under it; "a/d.zzt" leaves "d.zzt", a file of this folder.
    if (slash != std::string::npos) {
      const std::string sub = rest.substr(0, slash);
      if (!sub.empty() && std::find(folders.begin(), folders.end(), sub) == folders.end()) folders.push_back(sub);
    } else if (!rest.empty()) {
      memberOfFile.emplace_back(rest, k);  // two members of one name are both listed
    }
  }
  SortNamesIgnoringCase(folders);
  // Stable, so members whose names compare equal stay in the archive's order.
  std::stable_sort(memberOfFile.begin(), memberOfFile.end(),
                   [](const auto& a, const auto& b) { return NameLessIgnoringCase(a.first, b.first); });
  listed.entries.push_back(std::string("..") + kDirectoryMark);
  // A filler that keeps the positions in step; 0 is also a valid member index, so the entry's mark
  // must be tested before this value is used.
  listed.members.push_back(0);
  for (const std::string& sub : folders) {
    listed.entries.push_back(sub + kDirectoryMark);
    listed.members.push_back(0);
  }
  for (const auto& [file, member] : memberOfFile) {
    listed.entries.push_back(file);
    listed.members.push_back(member);
  }
  return listed;
}

std::string ParentArchiveFolder(const std::string& folder) {
  if (folder.size() < 2) return {};
  // The search starts before the final "/", which would otherwise be the one found: "a/b/" finds
  // the slash at 1 and gives "a/".
  const std::size_t slash = folder.rfind('/', folder.size() - 2);
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

std::string TunCountText(int tunCount, int otherFiles) {
  const std::string others =
      otherFiles > 0 ? ", " + std::to_string(otherFiles) + (otherFiles == 1 ? " world/ZIP" : " worlds/ZIPs") : "";
  return (tunCount == 0 ? std::string("No") : std::to_string(tunCount)) + " TUNs" + others;
}

std::string ArchiveCountText(std::int64_t worlds, const std::string& archive, const std::string& folder) {
  // The folder's closing "/" is dropped for display.
  const std::string path = archive + (folder.empty() ? "" : "/" + folder.substr(0, folder.size() - 1));
  return FitName(std::to_string(worlds) + (worlds == 1 ? " world in " : " worlds in "), fileNameForScreen(path), "");
}

std::string DeleteTunFile(const std::string& name) {
  // Asked first because on POSIX systems removal depends on the directory's permissions, so
  // remove() could delete a file that has no write permission itself.
  if (IsReadOnlyFile(name)) return "read-only";
  std::error_code ec;
  // remove() returns false without setting an error when the file does not exist, hence the
  // separate "file not found" case.
  if (!fs::remove(name, ec) || ec) {
    return std::string(standardMessage(ec ? errorNumberFromErrno(ec.value()) : err::kFileNotFound));
  }
  return {};
}

bool IsReadOnlyFile(const std::string& name) {
  const FileLook look = LookAtFile(name);
  // A missing file is not read-only, so DeleteTunFile() goes on and reports it as not found.
  return look.status.kind != FileKind::Missing && !look.status.anyWriteBit;
}

}  // namespace melotar
