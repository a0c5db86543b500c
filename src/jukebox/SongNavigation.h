#pragma once
// Moving through the collection by songs and music lines, as the line loop,
// the commands and start-up do.
#include <cstdint>
#include <string>

#include "jukebox/PlayerState.h"

namespace melotar {

// Positions the collection so that the next ReadMusicLine returns the first
// line of `song`. A song without a start marker has no lines.
void GoToSongStart(PlayerState& state, std::int32_t song);

// The next music line of the current song. The end of the file, and a song
// without a start marker, read as "; $SONG ENDS", so the last song of a file
// ends like any other.
std::string ReadMusicLine(PlayerState& state);

}  // namespace melotar
