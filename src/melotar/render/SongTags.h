#pragma once
// What a rendered file says about itself: the song's title, the collection
// title as album, the track number and the program.
#include <cstdint>
#include <string>
#include <vector>

#include "music/SongLibrary.h"
#include "sound/SoundEncoder.h"

namespace melotar {

inline constexpr char kSoftwareName[] = "Melotar";

// A song's title in UTF-8, trimmed; where it has none, the collection's
// title and the song number ("Classics 3"), or "Song 3" without either.
std::string SongTitleOrFallback(const SongLibrary& library, std::int32_t song);

// Tags for a file holding `songs` of the loaded collection: one song gets
// its title and track number of the collection's songs, several the
// collection title.
SoundTags TagsForSongs(const SongLibrary& library, const std::vector<std::int32_t>& songs);

}  // namespace melotar
