#pragma once
// A render to MIDI: each song's notes as a track, the tracks one after the
// other as the songs play.
#include <vector>

#include "melotar/render/MidiExport.h"
#include "melotar/render/Render.h"
#include "melotar/render/SongJob.h"

namespace melotar::cli {

// A song's notes for a MIDI file, and how long it lasts in playback ticks
// (with jukebox's rest before the next song).
MidiTrack MidiTrackOf(const SongJob& job, Translator translator, JobCollection& collection);

// Writes the jobs as one MIDI file, each track starting where the one before
// ended; returns the seconds of music. `jobWritten` hears of each job in order.
double WriteMidi(const std::vector<SongJob>& jobs, const RenderRequest& request,
                 const std::function<void(const SongJob&)>& jobWritten);

}  // namespace melotar::cli
