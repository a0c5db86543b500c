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

// How much of a music line jukebox holds at a time. A line up to this long is
// held whole; a longer one is held as a window that moves on with the play
// position, so a line of any length (a file of NULs, a line without an end)
// plays in memory that does not grow with it.
inline constexpr std::size_t kMusicLineWindowBytes = 64 * 1024;

// Where the held part of a music line lies in the whole line.
struct MusicLinePlace {
  std::int64_t offset = 0;      // bytes of the line before the held text
  bool toTheEnd = true;         // the held text reaches the line's end
  std::int32_t lineNumber = 0;  // the line's number in the file
  std::string start;            // the line's first bytes (screen width), for showing it
};

// Positions the collection so that the next ReadMusicLine returns the first
// line of `song`. A song without a start marker has no lines.
void GoToSongStart(CollectionPlayState& state, std::int32_t song);

// The next music line of the current song. The end of the file, and a song
// without a start marker, read as "; $SONG ENDS", so the last song of a file
// ends like any other.
std::string ReadMusicLine(CollectionPlayState& state);

// The same as far as a window holds it: the whole line when it is at most
// kMusicLineWindowBytes long, otherwise its first window, with `place`
// saying where it lies. A long line that holds the song end marker anywhere
// is read as "; $SONG ENDS" too.
std::string ReadMusicLine(CollectionPlayState& state, MusicLinePlace& place);

// Keeps the symbol at `position` (1-based into `held`) and the one after it
// in the window, moving the window on through the line (and `position` with
// it; it never comes back to 1).
void FollowMusicLine(CollectionPlayState& state, std::string& held, MusicLinePlace& place, std::int32_t& position);

// Holds the line from its first byte again, as a stop needs it.
void RewindMusicLine(CollectionPlayState& state, std::string& held, MusicLinePlace& place);

}  // namespace melotar
