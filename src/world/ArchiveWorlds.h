#pragma once
// The worlds inside a ZIP archive, read into memory one at a time without
// unpacking anything to disk. A damaged member is reported and the members
// after it are still read; damage that ends the archive is reported once.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace melotar::world {

// Members larger than this are refused rather than held.
inline constexpr std::size_t kMaxMemberBytes = 64u << 20;

struct ArchiveVisitor {
  // A world member (by IsWorldFileName), its path inside the archive and its bytes.
  std::function<void(const std::string& member, std::string_view bytes)> world;
  // A member that could not be read (member set), or damage of the archive
  // itself (member empty); one line of text.
  std::function<void(const std::string& member, const std::string& problem)> problem;
};

// Returns the number of world members read whole. Never throws for a damaged
// or unreadable archive: that is a problem reported to the visitor.
int ReadArchiveWorlds(const std::string& archivePath, const ArchiveVisitor& visitor);

}  // namespace melotar::world
