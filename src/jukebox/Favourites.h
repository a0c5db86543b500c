#pragma once
// The favourites collection: an ordinary TUN file in the user's data folder
// (FavouritesFile) whose songs are copies of songs the user liked, each
// under its title, so it plays without the files they came from. Songs are
// added at its end and taken out by number; the file is written whole each
// time, under a temporary name renamed into place.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "music/SongCopies.h"

namespace melotar {

// The songs of a collection file, in song order; none when it does not exist.
// Throws RunTimeError when it cannot be read.
std::vector<NumberedCopy> ReadSongCopies(const std::filesystem::path& file);

// Writes `songs` as the whole favourites file, making its folder first.
// Throws RunTimeError or TargetRefused.
void WriteFavourites(const std::filesystem::path& file, const std::vector<SongCopy>& songs);

// Adds `song` at the end; returns its number there. Throws std::length_error
// when the file already holds as many songs as a collection can (500).
std::int32_t AddFavourite(const std::filesystem::path& file, SongCopy song);

// Takes song `number` out (the songs after it move up one); false when the
// file has no such song.
bool RemoveFavourite(const std::filesystem::path& file, std::int32_t number);

}  // namespace melotar
