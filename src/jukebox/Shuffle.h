#pragma once
// The shuffle mode beside Repeat All: every song of the collection once, in
// a random order, then again in a new one; Repeat One and the song keys are
// as ever. The H key turns it on and off; "sHuffle On" shows at row 4,
// column 48, above the repeat label, while it is on.
#include <cstdint>

#include "jukebox/JukeboxState.h"
#include "terminal/TextScreen.h"

namespace melotar {

// Turns shuffle on (a new order in which the current song counts as played)
// or off, and shows or clears its label.
void ToggleShuffle(JukeboxState& state, TextScreen& screen);

// The song that follows the current one at a song end in Repeat All with
// shuffle on: the next of the order; after the last, the first of a new
// order, which never starts with the song that just ended when there are two
// or more.
std::int32_t NextShuffledSong(JukeboxState& state);

}  // namespace melotar
