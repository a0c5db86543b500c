#pragma once
// Songs rendered side by side, each written by its own worker straight to its
// place in the output. Every song's length in samples is worked out first
// from its timeline (about as cheap as reading it), which gives each song its
// place before any is rendered; then no song waits for the ones before it,
// nothing waits in memory, and the copying into the file is spread over the
// workers instead of falling to one writing thread. For outputs that take
// samples at any place: WAV in a file that can seek. The output is the same
// as the songs rendered one after another.
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

#include "melotar/render/SongJob.h"

namespace melotar::cli {

// A song rendered to another length than was worked out for it. Its samples
// are not written past its place; what was placed is then no use, and the
// caller renders in order instead.
class SongLengthMismatch : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Takes `samples` from frame `firstFrame` of the whole render on. Called from
// the workers at once, for places that never overlap.
using PlacedSampleSink = std::function<void(std::int64_t firstFrame, std::span<const std::int16_t> samples)>;

// Renders `jobs` on `threads` workers into `intoPlace` and returns the frames
// of them all. On the calling thread, in job order: `completeUpTo` hears how
// many frames from the start are all written, as that grows, and `jobWritten`
// of each job once it is. A job's failure (its own or the sink's) stops the
// jobs after it, and the first job's failure in job order is thrown here
// once every worker has stopped.
std::int64_t RenderJobsInPlace(const std::vector<SongJob>& jobs, const JobSound& sound, unsigned threads,
                               const PlacedSampleSink& intoPlace,
                               const std::function<void(std::int64_t frames)>& completeUpTo,
                               const std::function<void(const SongJob&)>& jobWritten);

}  // namespace melotar::cli
