#pragma once
// The worlds inside a ZIP archive, read into memory without unpacking
// anything to disk. libarchive reads the archive's central directory and
// passes over member data by seeking, so an archive is walked once, in the
// order of its members' data, whatever its size or number of members (ZIP64
// included). A member is what the directory says it is: a link, a device or
// a folder named like a world is reported, never read; an encrypted member,
// an unknown method or a wrong checksum is reported by the member's name. A
// damaged member is reported and the members after it are still read;
// damage that ends the archive is reported once.
//
// Members never overlap: a member whose data starts inside the data of the
// one before it is reported and not read, and members of the directory that
// share one local header are read once (libarchive keeps one of them) and
// reported, as is a local header whose name is not the directory's, once a
// walk has met the archive's end (ArchiveDirectory.h). No
// member is inflated past kMaxMemberBytes, and no archive past
// kMostInflatedPerByte times its own size, the most deflate can give.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace melotar::world {

// Members larger than this are refused rather than held.
inline constexpr std::size_t kMaxMemberBytes = 64u << 20;
// Deflate gives at most 1,032 bytes for each byte it reads.
inline constexpr std::uint64_t kMostInflatedPerByte = 1032;

// The words for an archive that holds no world.
inline constexpr std::string_view kNoWorldInArchive = "no ZZT or Super ZZT world in it";

struct ArchiveMember {
  std::string name;  // as the archive holds it: a name, never a path on disk
  std::uint64_t sizeBytes = 0;
  // Its place in the walk, from 0: tells two members of one name apart.
  std::size_t place = 0;
};

struct ArchiveVisitor {
  // Each world member (by IsWorldFileName) before its data is read.
  std::function<void(const ArchiveMember& member)> member;
  // A world member's bytes.
  std::function<void(const ArchiveMember& member, std::string_view bytes)> world;
  // A member that could not be read (member set), or a problem of the
  // archive itself (member empty); one line of text without a line end.
  std::function<void(const std::string& member, const std::string& problem)> problem;
  // A member named like a ZIP archive: archives inside an archive are not
  // opened, so it is only named.
  std::function<void(const ArchiveMember& member)> archive;
  // Called at least every kHeartbeatEvery while the archive is read, so
  // that a full-screen program can answer a signal (or a resize) meanwhile.
  std::function<void()> heartbeat;
};

inline constexpr std::chrono::milliseconds kHeartbeatEvery{50};

// Reads every world member. Returns the number read whole. Never throws for
// a damaged or unreadable archive: that is a problem reported to the
// visitor, and so is an archive without any world member (kNoWorldInArchive).
int ReadArchiveWorlds(const std::string& archivePath, const ArchiveVisitor& visitor);

// The world members of an archive, in walk order, without reading their
// data; what could not be read goes to `problems` ("NAME: why", or the
// archive's own problem), one line each.
// With `archives`, the members named like ZIP archives too (not opened).
std::vector<ArchiveMember> ListArchiveWorlds(const std::string& archivePath, std::vector<std::string>* problems,
                                             std::vector<ArchiveMember>* archives = nullptr);

// The bytes of the world member at `member.place` (of that name); throws
// std::runtime_error (naming the member, not the archive) when it is missing
// or cannot be read.
std::string ReadArchiveWorld(const std::string& archivePath, const ArchiveMember& member);
// The same for the first member of that name.
std::string ReadArchiveWorld(const std::string& archivePath, const std::string& member);

// A ZIP inside a ZIP, opened one level deep: the bytes of the member named
// like an archive at `member.place` (within kMaxMemberBytes), then its worlds
// listed and read from memory as ListArchiveWorlds and ReadArchiveWorld do.
std::string ReadArchiveInArchive(const std::string& archivePath, const ArchiveMember& member);
std::vector<ArchiveMember> ListArchiveWorldsInBytes(std::string_view archiveBytes, std::vector<std::string>* problems,
                                                    std::vector<ArchiveMember>* archives = nullptr);
std::string ReadArchiveWorldInBytes(std::string_view archiveBytes, const ArchiveMember& member);
// The same, calling `heartbeat` as the visitor's is called.
std::string ReadArchiveWorld(const std::string& archivePath, const ArchiveMember& member,
                             const std::function<void()>& heartbeat);
std::string ReadArchiveWorld(const std::string& archivePath, const std::string& member,
                             const std::function<void()>& heartbeat);

}  // namespace melotar::world
