#pragma once
// Which files the world-aware commands take for worlds and for archives, by
// their extension in any case.
#include <filesystem>

namespace melotar::world {

// .ZZT, .SZT, .SAV and .BRD (ZZT and Super ZZT worlds, saved games, and
// boards as the editor exports them).
bool IsWorldFileName(const std::filesystem::path& path);
// .ZIP
bool IsArchiveFileName(const std::filesystem::path& path);

}  // namespace melotar::world
