#pragma once
// Moving through a collection by songs and music lines as jukebox does: its
// line loop, commands and start-up, and melotar when it plays a collection
// as jukebox would.
#include <cstdint>
#include <string>
#include <string_view>

#include "music/SongLibrary.h"
#include "music/TranslatorState.h"

namespace melotar {

// The half-note rest between songs in Repeat All.
inline constexpr std::string_view kSongGapRest = "p2";

// A collection played through the notation translator: the translator's
// state, the collection and the song being played.
struct CollectionPlayState : TranslatorState {
  // The collection: header values, song tables and the line counter.
  SongLibrary library;
  std::int32_t currentSong = 0;  // 1..song count once a song is chosen
};

// Positions the collection so that the next ReadMusicLine returns the first
// line of `song`. A song without a start marker has no lines.
void GoToSongStart(CollectionPlayState& state, std::int32_t song);

// The next music line of the current song. The end of the file, and a song
// without a start marker, read as "; $SONG ENDS", so the last song of a file
// ends like any other.
std::string ReadMusicLine(CollectionPlayState& state);

}  // namespace melotar
