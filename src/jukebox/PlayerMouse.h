#pragma once
// The mouse on the player's screen: a click on a button of the button bar
// acts as that button's key, a click on a song number plays that song. The
// loop reads clicks as keys, in the order they came with the keys pressed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "jukebox/JukeboxState.h"
#include "terminal/Terminal.h"

namespace melotar {

// The key a click on the player's screen stands for: P, S, A, L, Left,
// Right, < or > on the button bar (the left half of "< Seek >" seeks back),
// SongClickKey(k) on song number k of the grid; "" anywhere else and for
// the wheel.
std::string PlayerClickKey(const JukeboxState& state, const MouseClick& click);

// The key for "play song k": byte 0 and 0xFF (a scan code no keyboard
// sends), then k in decimal.
std::string SongClickKey(std::int32_t song);
// The song of such a key; nullopt for any other key.
std::optional<std::int32_t> SongOfClickKey(std::string_view key);

// The song number shown at a cell of the song grid (row, column), as the
// grid draws them around `currentSong`; nullopt where none shows.
std::optional<std::int32_t> SongNumberAt(std::int32_t songCount, std::int32_t currentSong, int row, int col);

}  // namespace melotar
