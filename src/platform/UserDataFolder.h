#pragma once
// Where the programs keep what a user collects across runs: the folder
// $XDG_DATA_HOME/melotar, or ~/.local/share/melotar when that is not set
// (or not an absolute path, as the XDG rules say).
#include <filesystem>

namespace melotar {

std::filesystem::path UserDataFolder();

// The favourites collection jukebox adds songs to: favourites.tun there.
std::filesystem::path FavouritesFile();

}  // namespace melotar
