#include "melotar/RenderPipeline.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace melotar::cli {
namespace {

// Thrown inside a worker's render when the render as a whole has ended.
struct RenderCancelled {};

// A block as the renderers hand them on: 16 K samples of 2 bytes.
constexpr std::size_t kBlockBytes = 32 * 1024;
// Blocks the song being written may hold beyond the shared budget, so that
// it streams on while songs ahead of it have taken all the rest.
constexpr std::size_t kStreamingBlocks = 4;

// One song's samples between its worker and the writer.
struct SongBuffer {
  std::deque<std::vector<std::int16_t>> blocks;
  bool finished = false;
  std::exception_ptr failure;
};

// What the workers and the writer share, all under one mutex: the songs'
// buffers, the blocks they hold together, how far the writer has come.
class RenderAhead {
 public:
  RenderAhead(std::size_t songs, std::size_t window, std::size_t budgetBlocks)
      : buffers_(songs), window_(window), budgetBlocks_(budgetBlocks) {}

  // A worker: waits until song `song` is within the window of songs that
  // may be rendered; false when the render has ended.
  bool waitForTurn(std::size_t song) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return cancelled_ || song < written_ + window_; });
    return !cancelled_;
  }

  // A worker: the next samples of `song`, once the budget has room for them
  // (the song being written always streams on).
  void push(std::size_t song, std::span<const std::int16_t> samples) {
    std::vector<std::int16_t> block(samples.begin(), samples.end());
    std::unique_lock lock(mutex_);
    SongBuffer& buffer = buffers_[song];
    changed_.wait(lock, [&] {
      return cancelled_ || blocksHeld_ < budgetBlocks_ || (song == written_ && buffer.blocks.size() < kStreamingBlocks);
    });
    if (cancelled_) throw RenderCancelled{};
    buffer.blocks.push_back(std::move(block));
    ++blocksHeld_;
    changed_.notify_all();
  }

  // A worker: `song` is complete, or failed with `failure`.
  void finish(std::size_t song, std::exception_ptr failure) {
    const std::lock_guard lock(mutex_);
    buffers_[song].finished = true;
    buffers_[song].failure = std::move(failure);
    changed_.notify_all();
  }

  // The writer: hands song `song`'s samples to `sink` as they come until the
  // song is complete, rethrowing its worker's failure; then moves the window on.
  void drainInto(std::size_t song, const SampleSink& sink) {
    SongBuffer& buffer = buffers_[song];
    for (;;) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !buffer.blocks.empty() || buffer.finished; });
      if (buffer.blocks.empty()) {
        if (buffer.failure) std::rethrow_exception(buffer.failure);
        written_ = song + 1;
        changed_.notify_all();
        return;
      }
      std::vector<std::int16_t> block = std::move(buffer.blocks.front());
      buffer.blocks.pop_front();
      --blocksHeld_;
      changed_.notify_all();
      lock.unlock();
      sink(block);
    }
  }

  // Ends the render: every waiting worker stops.
  void cancel() {
    {
      const std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<SongBuffer> buffers_;
  const std::size_t window_;
  const std::size_t budgetBlocks_;
  std::size_t blocksHeld_ = 0;
  std::size_t written_ = 0;  // songs handed to the writer completely
  bool cancelled_ = false;
};

}  // namespace

void RenderJobsInOrder(const std::vector<SongJob>& jobs, const JobSound& sound, unsigned threads,
                       const SampleSink& intoWriter, const std::function<void(const SongJob&)>& jobWritten) {
  if (threads <= 1 || jobs.size() <= 1) {
    JobCollection collection;
    for (const SongJob& job : jobs) {
      RenderJobSamples(job, sound, collection, intoWriter);
      if (jobWritten) jobWritten(job);
    }
    return;
  }
  const std::size_t workerCount = std::min<std::size_t>(threads, jobs.size());
  // Songs beyond the one being written that may be under way at once.
  RenderAhead ahead(jobs.size(), 2 * workerCount, kRenderAheadMemoryBytes / kBlockBytes);
  std::atomic<std::size_t> nextJob{0};
  const auto work = [&] {
    JobCollection collection;
    for (std::size_t i = nextJob++; i < jobs.size(); i = nextJob++) {
      if (!ahead.waitForTurn(i)) return;
      try {
        RenderJobSamples(jobs[i], sound, collection,
                         [&](std::span<const std::int16_t> samples) { ahead.push(i, samples); });
        ahead.finish(i, nullptr);
      } catch (const RenderCancelled&) {
        return;
      } catch (...) {
        ahead.finish(i, std::current_exception());
      }
    }
  };

  std::vector<std::jthread> workers;
  // Ends before the workers are joined, whichever way this function is left.
  struct CancelAtEnd {
    RenderAhead& ahead;
    ~CancelAtEnd() { ahead.cancel(); }
  };
  const CancelAtEnd cancelAtEnd{ahead};
  for (std::size_t t = 0; t < workerCount; ++t) workers.emplace_back(work);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    ahead.drainInto(i, intoWriter);
    if (jobWritten) jobWritten(jobs[i]);
  }
}

}  // namespace melotar::cli
