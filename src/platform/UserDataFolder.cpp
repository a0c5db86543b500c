/*
 * Builds per-user paths from the environment afresh on each call, without creating or checking any
 * folder.
 */
#include "platform/UserDataFolder.h"

#include <cstdlib>

namespace melotar {

std::filesystem::path UserDataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::filesystem::path(data) / "melotar";
  const char* home = std::getenv("HOME");
  // With HOME unset or empty the result is relative, ./.local/share/melotar, so it follows the
  // current directory.
  const std::filesystem::path base = home != nullptr && home[0] != '\0' ? home : ".";
  return base / ".local" / "share" / "melotar";
}

std::filesystem::path FavouritesFile() { return UserDataFolder() / "favourites.tun"; }

}  // namespace melotar
