#pragma once
// The worlds inside a ZIP archive, read into memory one at a time without
// unpacking anything to disk. A damaged member is reported and the members
// after it are still read; damage that ends the archive is reported once, as
// is a member whose name cannot be read.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace melotar::world {

// Members larger than this are refused rather than held.
inline constexpr std::size_t kMaxMemberBytes = 64u << 20;

struct ArchiveVisitor {
  // Each world member as its header names it, before its data is read, with
  // the offset of its local header when the archive's directory gives it.
  std::function<void(const std::string& member, std::uint64_t sizeBytes, std::optional<std::uint64_t> offset)> member;
  // A world member (by IsWorldFileName), its path inside the archive and its bytes.
  std::function<void(const std::string& member, std::string_view bytes)> world;
  // A member that could not be read (member set), or damage of the archive
  // itself (member empty); one line of text.
  std::function<void(const std::string& member, const std::string& problem)> problem;
};

// Returns the number of world members read whole. Never throws for a damaged
// or unreadable archive: that is a problem reported to the visitor.
int ReadArchiveWorlds(const std::string& archivePath, const ArchiveVisitor& visitor);

struct ArchiveMember {
  std::string name;  // its path inside the archive
  std::uint64_t sizeBytes = 0;
  std::optional<std::uint64_t> localOffset;  // where it starts, when known
};

// The world members of an archive, in archive order, without reading their
// data; what could not be read goes to `problems`, one line each.
std::vector<ArchiveMember> ListArchiveWorlds(const std::string& archivePath, std::vector<std::string>* problems);

// The bytes of one world member; throws std::runtime_error (naming the
// member, not the archive) when it is missing or cannot be read.
std::string ReadArchiveWorld(const std::string& archivePath, const std::string& member);
// The same for a member listed by ListArchiveWorlds: read from its offset
// when known, without passing the members before it.
std::string ReadArchiveWorld(const std::string& archivePath, const ArchiveMember& member);

}  // namespace melotar::world
