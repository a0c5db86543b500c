/*
 * Climbs from the path towards the root or "." until statvfs answers, then reads the read-only
 * flag of that mount.
 */
#include "platform/ReadOnlyMount.h"

#include <sys/statvfs.h>

#include <filesystem>

namespace melotar {

bool OnReadOnlyFileSystem(const std::string& path) {
  std::filesystem::path at = path.empty() ? std::filesystem::path(".") : std::filesystem::path(path);
  for (;;) {
    struct statvfs info {};
    if (::statvfs(at.c_str(), &info) == 0) return (info.f_flag & ST_RDONLY) != 0;
    if (at == ".") return false;
    const bool hasParent = at.has_parent_path() && at.parent_path() != at;
    if (!hasParent && at.is_absolute()) return false;
    // Relative paths end at ".": "a/b" is tried, then "a", then ".".
    at = hasParent ? at.parent_path() : std::filesystem::path(".");
  }
}

}  // namespace melotar
