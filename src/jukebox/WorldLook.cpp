/*
 * Finds out whether a world can be played by making the player's collection from its bytes, then
 * keeps just the song count or a one-line reason for the failure. Worlds on disk and in archives
 * differ in how their bytes are read; both go through Look, which turns exceptions into unreadable
 * looks. WorldLooks remembers the results until cleared, and the text functions word them for the
 * browser.
 */
#include "jukebox/WorldLook.h"

#include <exception>
#include <filesystem>

#include "common/RunTimeError.h"
#include "jukebox/BrowserEntries.h"
#include "jukebox/Widgets.h"
#include "platform/WorldFile.h"
#include "world/WorldFileNames.h"
#include "world/WorldMusic.h"

namespace melotar {
namespace {

WorldLook Unreadable(std::string problem) { return WorldLook{false, 0, std::move(problem)}; }

// The reading and the making of the collection, each failure as one line.
template <typename ReadBytes>
WorldLook Look(ReadBytes readBytes, std::string_view fileTitle) {
  try {
    // The reading runs inside this try because it may throw; LookAtWorldBytes already catches what
    // goes wrong in making the collection.
    return LookAtWorldBytes(readBytes(), fileTitle);
  } catch (const RunTimeError& error) {
    return Unreadable(std::string(standardMessage(error.number())));
  } catch (const std::exception& error) {
    return Unreadable(error.what());
  }
}

// Folders and the extension are dropped: "GAMES/TOWN.ZZT" gives "TOWN".
std::string Stem(std::string_view name) { return std::filesystem::path(name).stem().string(); }

}  // namespace

WorldLook LookAtWorldBytes(std::string_view bytes, std::string_view fileTitle) {
  if (bytes.empty()) return Unreadable("it is empty");
  try {
    const world::WorldTun tun = world::MakePlayerCollection(bytes, fileTitle, "", "");
    // A world without songs still counts as readable, with songs 0; WorldRefusal is what turns it
    // down.
    return WorldLook{true, tun.result.songsFound, {}};
  } catch (const std::exception& error) {
    return Unreadable(error.what());
  }
}

WorldLook LookAtWorldFile(const std::string& path) {
  return Look(
      [&path] {
        // Only a regular file is read: a FIFO of that name would block.
        const std::unique_ptr<WorldFile> source = OpenWorldIfRegular(path);
        // Thrown so that Look reports it like any other reading failure.
        if (!source) throw std::runtime_error("not a regular file");
        return world::ReadWholeWorld(*source);
      },
      Stem(path));
}

WorldLook LookAtArchiveWorld(const std::string& archivePath, const world::ArchiveMember& member) {
  // Checked on the listed size before any reading; a member of exactly the limit is still read.
  if (member.sizeBytes > world::kMaxMemberBytes) return Unreadable("larger than 64 MB, not read");
  return Look([&] { return world::ReadArchiveWorld(archivePath, member); }, Stem(member.name));
}

std::string SongCountText(std::int64_t songs) { return std::to_string(songs) + (songs == 1 ? " song" : " songs"); }

std::string WorldDetails(std::string_view kind, const WorldLook& look, std::uint64_t sizeBytes) {
  const std::string size = std::to_string(sizeBytes) + " bytes";
  // Tested before the count, because an unreadable look also has songs 0 and would pass for "no
  // music".
  if (!look.readable) return ": " + std::string(kind) + ", " + size + ", unreadable.";
  const std::string songs = look.songs == 0 ? std::string("no music") : SongCountText(look.songs);
  return ": " + std::string(kind) + ", " + songs + ", " + size + ".";
}

std::string WorldRefusal(const std::string& shownName, const WorldLook& look) {
  // The reason goes in as the text after the name, so a long name is shortened before the reason
  // is.
  if (!look.readable) return FitName("Can't read ", shownName, ": " + look.problem);
  if (look.songs == 0) return FitName("", shownName, " holds no music");
  return {};
}

const WorldLook& WorldLooks::ofFile(const std::string& path) {
  auto it = files_.find(path);
  // The look is taken only when the path is not yet held, as it reads the whole file. Failures are
  // kept too, so a file changed later shows its old look until clear().
  if (it == files_.end()) it = files_.emplace(path, LookAtWorldFile(path)).first;
  return it->second;
}

const WorldLook& WorldLooks::ofMember(const std::string& archivePath, const world::ArchiveMember& member) {
  // The key is the place alone, without the archive's path. Looks of two archives would mix unless
  // clear() comes between them; ofMemberIn shares this map and the same rule.
  auto it = members_.find(member.place);
  if (it == members_.end()) it = members_.emplace(member.place, LookAtArchiveWorld(archivePath, member)).first;
  return it->second;
}

const WorldLook& WorldLooks::ofMemberIn(std::string_view archiveBytes, const world::ArchiveMember& member) {
  auto it = members_.find(member.place);
  if (it == members_.end()) {
    const WorldLook look =
        Look([&] { return world::ReadArchiveWorldInBytes(archiveBytes, member); }, Stem(member.name));
    it = members_.emplace(member.place, look).first;
  }
  return it->second;
}

void WorldLooks::clear() {
  // References handed out earlier dangle from here on; adding further looks leaves them valid, as
  // std::map does not move its elements.
  files_.clear();
  members_.clear();
}

std::string MemberDetails(const world::ArchiveMember& member, const WorldLook* look) {
  if (look == nullptr) return ": ZIP archive, " + std::to_string(member.sizeBytes) + " bytes.";
  return WorldDetails(KindOfFile(member.name), *look, member.sizeBytes);
}

std::string FileDetails(const std::string& name, WorldLooks& looks) {
  const std::string_view kind = KindOfFile(name);
  std::error_code ec;
  // Asked first and without throwing, so a file whose size can't be had is not opened for a look.
  const auto sizeBytes = std::filesystem::file_size(name, ec);
  if (ec) return ": size unknown";
  // Only names of worlds cost a look; other files are described without being read.
  if (world::IsWorldFileName(name)) return WorldDetails(kind, looks.ofFile(name), sizeBytes);
  return ": " + std::string(kind) + ", " + std::to_string(sizeBytes) + " bytes.";
}

}  // namespace melotar
