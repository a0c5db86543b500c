#pragma once
// A song of a collection walked as jukebox's line loop walks it, line by
// line and symbol by symbol, each line read in pieces so that a line of any
// length holds a few kilobytes; and the song's playing time by that walk,
// the one rule that `melotar info` reports and the player's time row shows.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "music/JukeboxTimer.h"
#include "music/SongLibrary.h"
#include "music/SongNavigation.h"

namespace melotar {

// A line is read from the collection in pieces of this size while it plays.
inline constexpr std::size_t kLinePieceBytes = 64 * 1024;

// The music lines of `song` as jukebox reads them, from its start line up to
// the "$SONG ENDS" line or the end of the file: `readLine` reads the next
// line from the library (to its end), so no line is ever held whole.
void ForEachJukeboxSongLineInPieces(CollectionPlayState& state, std::int32_t song,
                                    const std::function<void(SongLibrary&)>& readLine);

// The symbol positions of the next line of the library as the line loop goes
// through them, read in pieces as it plays: `playRange(line, first, last)`
// plays the symbols at positions first..last of the piece `line` (a symbol
// may take the one after it too) and returns the position after the last
// one it played.
template <class PlayRange>
void ForEachSymbolInPieces(SongLibrary& library, PlayRange playRange) {
  // Positions windowStart.. of the line; a symbol is played with the one
  // after it in view, so a window reaching one past the position will do.
  std::string window;
  std::int64_t windowStart = 1;
  bool ended = false;
  for (std::int64_t position = 1;;) {
    while (!ended && position + 1 >= windowStart + static_cast<std::int64_t>(window.size())) {
      window.erase(0, static_cast<std::size_t>(position - windowStart));
      windowStart = position;
      ended = library.ReadLinePiece(window, kLinePieceBytes);
    }
    if (position >= windowStart + static_cast<std::int64_t>(window.size())) break;
    // Every symbol whose next one is in the window, or all once the line has ended.
    const auto size = static_cast<std::int32_t>(window.size());
    const std::int32_t next = playRange(std::string_view(window), static_cast<std::int32_t>(position - windowStart + 1),
                                        ended ? size : size - 1);
    position = windowStart + next - 1;
  }
}

// The next line of the library timed as jukebox plays it (JukeboxTimer).
void TimeLineAsJukebox(TranslatorState& state, JukeboxTimer& timer, SongLibrary& library);

// The playback tick on which each music line of `song` ends, counted from
// the song's first line's reset string, as jukebox plays it; the last one is
// the song's playing time. Moves the library's read position.
std::vector<std::int64_t> JukeboxLineEndTicks(CollectionPlayState& state, std::int32_t song);

}  // namespace melotar
