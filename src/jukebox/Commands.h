#pragma once
// The player's keys: the dispatcher that the main loop hands one key per
// pass, and the naming of the current song.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/TunMarkers.h"
#include "jukebox/JukeboxIo.h"
#include "jukebox/JukeboxState.h"

namespace melotar {

enum class CommandOutcome {
  Continue,  // the pass goes on
  NextLine,  // the pass ends; the next music line is read
  Quit,      // Escape: screen, cursor and start directory restored
  Restart,   // Load: start directory restored; the program starts again
};

inline constexpr std::size_t kMaxSongNameLength = tun::kMaxSongNameLength;

// The key with its letters in upper case (extended keys unchanged).
std::string UpperCaseKey(std::string_view key);

// Acts on one key (already upper-cased; "" for none): the arrows move between
// songs, R flips the repeat mode, P/S/A play, stop and pause, V changes the
// meter style, < and > go back or on a line, L restarts in the start
// directory, N names the song, F adds it to the favourites (or takes it out of
// them), + and - change the level, Esc quits; F1 and "?" show the key help box,
// and while it shows a key only closes it.
CommandOutcome DispatchCommand(std::string_view key, JukeboxState& state, JukeboxIo& io);

// Blanks the row of the song counter and the progress bar (row 6, columns 5
// to 59) in foreground 7, then a line break.
void ClearSongRow(TextScreen& screen);

// The N command: asks for a name on text rows 10 and 11 and appends it as the
// title line of `song` (the current song when not given). A file that cannot
// be written gets a message and is left as it was; playback goes on.
void NameThisSong(JukeboxState& state, JukeboxIo& io);
void NameThisSong(JukeboxState& state, JukeboxIo& io, std::int32_t song);

// The key an N stands for once the song it was pressed in has ended: "name
// song k", byte 0 and 0xFE (a scan code no keyboard sends), then k in decimal.
std::string NameSongKey(std::int32_t song);
// The song of such a key; nullopt for any other key.
std::optional<std::int32_t> SongOfNameKey(std::string_view key);
// N in either case, or a NameSongKey: a key that opens the naming prompt.
bool OpensNamingPrompt(std::string_view key);

}  // namespace melotar
