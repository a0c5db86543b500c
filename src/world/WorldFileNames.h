#pragma once
// Which files the world-aware commands take for worlds and for archives, by
// their extension in any case.
#include <filesystem>

namespace melotar::world {

// .ZZT, .SZT and .SAV (ZZT and Super ZZT worlds and saved games).
bool IsWorldFileName(const std::filesystem::path& path);
// .ZIP
bool IsArchiveFileName(const std::filesystem::path& path);

}  // namespace melotar::world
