#pragma once
// Songs rendered side by side, written in order: worker threads render the
// songs ahead while the calling thread hands the finished ones to the writer
// (and so encodes while the workers render). The samples of the songs ahead
// wait in memory within a fixed budget; a worker whose song finds the budget
// spent waits for the writer, except the worker of the song being written,
// which always streams on, so memory stays bounded whatever the songs'
// lengths and the render never stalls. The output is the same for any number
// of threads: every song renders from a fresh state.
#include <cstddef>
#include <functional>
#include <vector>

#include "melotar/render/SampleStream.h"
#include "melotar/render/SongJob.h"

namespace melotar::cli {

// The most sample memory the songs waiting to be written hold at once: about
// two songs of ten seconds for each of 15 workers, so that one slow song does
// not leave the others idle, with the whole process still under 64 MB.
inline constexpr std::size_t kRenderAheadMemoryBytes = 32u << 20;
// The same before an encoder, which holds sound of its own on its threads
// and is the slower side: a shorter lead keeps the workers as busy.
inline constexpr std::size_t kRenderAheadOfEncoderBytes = 16u << 20;

// Renders `jobs` with `threads` workers (1: on the calling thread, straight
// into `intoWriter`) and hands their samples to `intoWriter` in job order on
// the calling thread; `jobWritten` hears of each job once it is all written.
// A failure (a job's or the writer's) stops the workers and is thrown here.
// `aheadBytes` is the memory the songs ahead may hold.
void RenderJobsInOrder(const std::vector<SongJob>& jobs, const JobSound& sound, unsigned threads,
                       const SampleSink& intoWriter, const std::function<void(const SongJob&)>& jobWritten,
                       std::size_t aheadBytes = kRenderAheadMemoryBytes);

}  // namespace melotar::cli
