#pragma once
// How long notedesk plays a song: the song played through notedesk's own
// line player onto a tone output that keeps only the time, each line as the
// main form plays it (a line the tone output refuses ends there).
#include "common/ByteSource.h"

namespace melotar::notedesk {

// Seconds from the first note of song `songNumber` of the collection to the
// end of its last sound; 0 for a song without lines.
double NotedeskSongSeconds(ByteSource& collection, int songNumber);

}  // namespace melotar::notedesk
