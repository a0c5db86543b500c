#pragma once
// Songs copied out of one collection into another: a song's music lines as
// jukebox reads them and the title it goes by, and the text of a collection
// made of such copies. Favourites and `melotar join` build their collections
// this way, so a copied song plays without the file it came from.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "music/SongNavigation.h"

namespace melotar {

struct SongCopy {
  std::string title;               // "" for none
  std::vector<std::string> lines;  // the music lines, as the file holds them
};

// Song `song` of the loaded collection (headers read, songs indexed), its
// title as the collection gives it. Moves the collection's read position.
SongCopy CopySong(CollectionPlayState& state, std::int32_t song);

// Every song of the loaded collection in song order, each with its number.
struct NumberedCopy {
  std::int32_t number = 0;
  SongCopy copy;
};
std::vector<NumberedCopy> CopyAllSongs(CollectionPlayState& state);

// The title a copy goes by where it lands: a world's song as "World: Board:
// object" (the collection's title, then the song's), any other song by its
// own title, or "Collection N" where it has none.
std::string CopyTitle(const SongLibrary& library, std::int32_t song, bool fromWorld);

// A whole TUN collection of `songs` in order, numbered from 1, under
// `title`, with a song-title line for each song that has a title.
std::string CollectionOfCopies(std::string_view title, std::span<const SongCopy> songs, std::string_view dateText,
                               std::string_view timeText);

}  // namespace melotar
