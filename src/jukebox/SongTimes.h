#pragma once
// The songs' playing times for the time row, worked out once when the
// collection is loaded by the rule `melotar info` uses (JukeboxSongWalk.h),
// so nothing is read again while the music plays.
#include <cstdint>
#include <vector>

#include "jukebox/JukeboxState.h"

namespace melotar {

// Times every song of the loaded collection, line by line, unless it has
// more lines than a load should take to time (then no song shows a time);
// the library is left at the start of song 1.
void TimeSongs(JukeboxState& state);

// When each line of `song` ends, in playback ticks; empty when not timed.
const std::vector<std::int64_t>& SongLineEndTicks(const JukeboxState& state, std::int32_t song);

}  // namespace melotar
