#pragma once
// The F key: the song playing goes into the favourites collection (a copy of
// its lines under its title, so it plays without its file); while the
// favourites themselves play, F takes the song playing out of them. A line
// on the text rows says what was done, or why not, until a key is pressed.
#include <filesystem>

#include "jukebox/JukeboxIo.h"
#include "jukebox/JukeboxState.h"

namespace melotar {

void ToggleFavourite(JukeboxState& state, JukeboxIo& io, const std::filesystem::path& favourites);

}  // namespace melotar
