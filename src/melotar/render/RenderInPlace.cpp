#include "melotar/render/RenderInPlace.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

namespace melotar::cli {
namespace {

// Thrown inside a worker's render when its job is no longer wanted.
struct JobStopped {};

// A worker gathers its song's samples into pieces and writes each with one
// pwrite(2): the file system lets one write into a file at a time and the
// others wait on its lock, spinning, so fewer and larger writes leave more of
// the cores to the rendering. The pieces of all workers share this memory,
// each between the two sizes below.
constexpr std::size_t kPiecesMemoryBytes = 32u << 20;
constexpr std::size_t kLargestPieceSamples = 1024 * 1024;
constexpr std::size_t kSmallestPieceSamples = 128 * 1024;
// How much more of the song being waited for is written before the caller
// hears of it.
constexpr std::int64_t kCompleteStepFrames = 1 << 20;

constexpr std::size_t kNoJob = std::numeric_limits<std::size_t>::max();

// What the workers and the calling thread share: which jobs are done, how
// far each has come, which have failed. Jobs after the first failure are not
// wanted; the ones before it go on, so that the failure thrown is always the
// first in job order, however the workers were timed.
class JobsOnWorkers {
 public:
  explicit JobsOnWorkers(std::size_t jobs) : done_(jobs, false), frames_(jobs, 0) { failures_.resize(jobs); }

  // Whether job `job` is still wanted; taken in order, a job not wanted
  // means none after it is.
  bool wanted(std::size_t job) const { return job < wantedBelow_.load(std::memory_order_relaxed); }

  void progressed(std::size_t job, std::int64_t frames) {
    const std::lock_guard lock(mutex_);
    frames_[job] = frames;
    if (job == awaited_) changed_.notify_one();
  }

  void finished(std::size_t job) {
    const std::lock_guard lock(mutex_);
    done_[job] = true;
    if (job == awaited_) changed_.notify_one();
  }

  void failed(std::size_t job, std::exception_ptr failure) {
    const std::lock_guard lock(mutex_);
    failures_[job] = std::move(failure);
    firstFailed_ = std::min(firstFailed_, job);
    if (job < wantedBelow_.load(std::memory_order_relaxed)) wantedBelow_.store(job, std::memory_order_relaxed);
    changed_.notify_one();
  }

  // No job is wanted any more (the calling thread has failed).
  void stopAll() {
    const std::lock_guard lock(mutex_);
    wantedBelow_.store(0, std::memory_order_relaxed);
  }

  // The calling thread: waits until job `job` is done (true) or a job up to
  // it has failed (false); meanwhile `progress` hears, outside the lock, how
  // many of the job's frames are written as that grows by a step.
  bool await(std::size_t job, const std::function<void(std::int64_t)>& progress) {
    std::unique_lock lock(mutex_);
    awaited_ = job;
    std::int64_t told = 0;
    for (;;) {
      changed_.wait(lock, [&] { return done_[job] || !wanted(job) || frames_[job] >= told + kCompleteStepFrames; });
      if (!wanted(job)) return false;
      if (done_[job]) return true;
      told = frames_[job];
      lock.unlock();
      if (progress) progress(told);
      lock.lock();
    }
  }

  // Once the workers have stopped: the first failure in job order, if any.
  void rethrowFirstFailure() {
    const std::lock_guard lock(mutex_);
    if (firstFailed_ != kNoJob) std::rethrow_exception(failures_[firstFailed_]);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<bool> done_;
  std::vector<std::int64_t> frames_;  // written so far, per job
  std::vector<std::exception_ptr> failures_;
  std::size_t firstFailed_ = kNoJob;
  // Jobs from this one on are not wanted: the first failed, or none at all.
  std::atomic<std::size_t> wantedBelow_{kNoJob};
  std::size_t awaited_ = kNoJob;  // the job the calling thread waits for
};

// Runs `jobAt(i, collection)` for every job on `workers` threads, each job
// once, taken in order; a failure goes to `jobs`. Returns once all are done.
template <class JobAt>
void RunOnWorkers(JobsOnWorkers& jobs, std::size_t count, std::size_t workers, const JobAt& jobAt,
                  const std::function<void()>& whileRunning = {}) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    JobCollection collection;
    for (std::size_t i = next++; i < count && jobs.wanted(i); i = next++) {
      try {
        jobAt(i, collection);
        jobs.finished(i);
      } catch (const JobStopped&) {
        return;
      } catch (...) {
        jobs.failed(i, std::current_exception());
      }
    }
  };
  std::vector<std::jthread> threads;
  try {
    for (std::size_t t = 0; t < workers; ++t) threads.emplace_back(work);
    if (whileRunning) whileRunning();
  } catch (...) {
    // The workers stop before they are joined.
    jobs.stopAll();
    throw;
  }
}

// A worker's render of job `job` into its place: `length` frames from
// `firstFrame`, in pieces gathered in `piece`.
void RenderJobIntoPlace(JobsOnWorkers& jobs, std::size_t job, const SongJob& songJob, const JobSound& sound,
                        JobCollection& collection, std::int64_t firstFrame, std::int64_t length,
                        std::vector<std::int16_t>& piece, std::size_t pieceSamples, const PlacedSampleSink& intoPlace) {
  piece.clear();
  std::int64_t written = 0;
  const auto place = [&] {
    if (written + static_cast<std::int64_t>(piece.size()) > length) {
      throw SongLengthMismatch("song " + std::to_string(songJob.song) + " renders longer than its " +
                               std::to_string(length) + " samples");
    }
    intoPlace(firstFrame + written, piece);
    written += static_cast<std::int64_t>(piece.size());
    piece.clear();
    jobs.progressed(job, written);
  };
  RenderJobSamples(songJob, sound, collection, [&](std::span<const std::int16_t> samples) {
    if (!jobs.wanted(job)) throw JobStopped{};
    while (!samples.empty()) {
      const std::size_t count = std::min(pieceSamples - piece.size(), samples.size());
      piece.insert(piece.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(count));
      samples = samples.subspan(count);
      if (piece.size() == pieceSamples) place();
    }
  });
  if (!piece.empty()) place();
  if (written != length) {
    throw SongLengthMismatch("song " + std::to_string(songJob.song) + " renders " + std::to_string(written) +
                             " samples, not its " + std::to_string(length));
  }
}

}  // namespace

std::int64_t RenderJobsInPlace(const std::vector<SongJob>& jobs, const JobSound& sound, unsigned threads,
                               const PlacedSampleSink& intoPlace,
                               const std::function<void(std::int64_t frames)>& completeUpTo,
                               const std::function<void(const SongJob&)>& jobWritten) {
  if (jobs.empty()) return 0;
  const std::size_t workers = std::clamp<std::size_t>(threads, 1, jobs.size());

  // Each song's length, and from them its place.
  std::vector<std::int64_t> lengths(jobs.size());
  {
    JobsOnWorkers counting(jobs.size());
    RunOnWorkers(counting, jobs.size(), workers, [&](std::size_t i, JobCollection& collection) {
      lengths[i] = CountJobSamples(jobs[i], sound, collection);
    });
    counting.rethrowFirstFailure();
  }
  std::vector<std::int64_t> starts(jobs.size() + 1, 0);
  for (std::size_t i = 0; i < jobs.size(); ++i) starts[i + 1] = starts[i] + lengths[i];

  JobsOnWorkers rendering(jobs.size());
  const std::size_t pieceSamples =
      std::clamp(kPiecesMemoryBytes / sizeof(std::int16_t) / workers, kSmallestPieceSamples, kLargestPieceSamples);
  const auto renderJob = [&](std::size_t i, JobCollection& collection) {
    thread_local std::vector<std::int16_t> piece;
    piece.reserve(pieceSamples);
    RenderJobIntoPlace(rendering, i, jobs[i], sound, collection, starts[i], lengths[i], piece, pieceSamples, intoPlace);
  };
  // The calling thread follows the jobs in order while the workers run.
  const auto followInOrder = [&] {
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      const bool done = rendering.await(i, [&](std::int64_t frames) {
        if (completeUpTo) completeUpTo(starts[i] + frames);
      });
      if (!done) return;
      if (completeUpTo) completeUpTo(starts[i + 1]);
      if (jobWritten) jobWritten(jobs[i]);
    }
  };
  RunOnWorkers(rendering, jobs.size(), workers, renderJob, followInOrder);
  rendering.rethrowFirstFailure();
  return starts.back();
}

}  // namespace melotar::cli
