#pragma once
// A render to MIDI: each song's notes as a track, the tracks one after the
// other as the songs play. Memory does not grow with the songs: a song is
// played twice, once to count its track's bytes (the chunk's length comes
// first) and once to write them as they are made, so a pipe takes the file
// as well as a file does.
#include <functional>
#include <vector>

#include "melotar/render/MidiExport.h"
#include "melotar/render/Render.h"
#include "melotar/render/SongJob.h"

namespace melotar {

// Writes the jobs as one MIDI file, each track starting where the one before
// ended; returns the seconds of music. `jobWritten` hears of each job in order.
double WriteMidi(const std::vector<SongJob>& jobs, const RenderRequest& request,
                 const std::function<void(const SongJob&)>& jobWritten);

}  // namespace melotar
