#pragma once
// Songs rendered side by side, written in order: worker threads render the
// songs ahead while the calling thread hands the finished ones to the writer
// (and so encodes while the workers render). The finished blocks of the
// songs ahead wait in memory within a fixed budget; a worker whose song finds
// the budget spent waits for the writer, and only a window of songs beyond
// the one being written is under way at once, so memory stays bounded
// whatever the songs' lengths. The output is the same for any number of
// threads: every song renders from a fresh state.
#include <cstddef>
#include <functional>
#include <vector>

#include "melotar/SampleStream.h"
#include "melotar/SongJob.h"

namespace melotar::cli {

// The most sample memory the songs waiting to be written hold at once.
inline constexpr std::size_t kRenderAheadMemoryBytes = 16u << 20;

// Renders `jobs` with `threads` workers (1: on the calling thread, straight
// into `intoWriter`) and hands their samples to `intoWriter` in job order on
// the calling thread; `jobWritten` hears of each job once it is all written.
// A failure (a job's or the writer's) stops the workers and is thrown here.
void RenderJobsInOrder(const std::vector<SongJob>& jobs, const JobSound& sound, unsigned threads,
                       const SampleSink& intoWriter, const std::function<void(const SongJob&)>& jobWritten);

}  // namespace melotar::cli
