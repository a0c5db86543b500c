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
  // Its worker waits here for room; only the writer's progress gives it.
  std::condition_variable room;
};

// What the workers and the writer share, all under one mutex: the songs'
// buffers, the blocks they hold together, how far the writer has come.
// Each waits on a condition of its own, woken only when it may go on, so
// that the writer (the pace of the whole render) never competes with a crowd
// of workers woken for nothing.
class RenderAhead {
 public:
  RenderAhead(std::size_t songs, std::size_t window, std::size_t budgetBlocks)
      : buffers_(songs), window_(window), budgetBlocks_(budgetBlocks), lowWaterBlocks_(budgetBlocks * 3 / 4) {}

  // A worker: waits until song `song` is within the window of songs that
  // may be under way; false when the render has ended.
  bool waitForTurn(std::size_t song) {
    std::unique_lock lock(mutex_);
    turn_.wait(lock, [&] { return cancelled_ || song < written_ + window_; });
    return !cancelled_;
  }

  // A worker: the next samples of `song`, once the budget has room for them
  // (the song being written always streams on).
  void push(std::size_t song, std::span<const std::int16_t> samples) {
    std::unique_lock lock(mutex_);
    std::vector<std::int16_t> block = takeSpare();
    lock.unlock();
    block.assign(samples.begin(), samples.end());
    lock.lock();
    SongBuffer& buffer = buffers_[song];
    buffer.room.wait(lock, [&] {
      return cancelled_ || blocksHeld_ < budgetBlocks_ || (song == written_ && buffer.blocks.size() < kStreamingBlocks);
    });
    if (cancelled_) throw RenderCancelled{};
    buffer.blocks.push_back(std::move(block));
    ++blocksHeld_;
    if (song == written_) writer_.notify_one();
  }

  // A worker: `song` is complete, or failed with `failure`.
  void finish(std::size_t song, std::exception_ptr failure) {
    const std::lock_guard lock(mutex_);
    buffers_[song].finished = true;
    buffers_[song].failure = std::move(failure);
    if (song == written_) writer_.notify_one();
  }

  // The writer: hands song `song`'s samples to `sink` as they come until the
  // song is complete, rethrowing its worker's failure; then moves the window on.
  void drainInto(std::size_t song, const SampleSink& sink) {
    SongBuffer& buffer = buffers_[song];
    for (;;) {
      std::unique_lock lock(mutex_);
      writer_.wait(lock, [&] { return !buffer.blocks.empty() || buffer.finished; });
      if (buffer.blocks.empty()) {
        if (buffer.failure) std::rethrow_exception(buffer.failure);
        written_ = song + 1;
        // The next song may stream on, and one more may begin.
        wakeWindow();
        turn_.notify_all();
        return;
      }
      std::vector<std::int16_t> block = std::move(buffer.blocks.front());
      buffer.blocks.pop_front();
      --blocksHeld_;
      buffer.room.notify_one();
      // Workers waiting for room go on together once a good part is free.
      if (blocksHeld_ == lowWaterBlocks_) wakeWindow();
      lock.unlock();
      sink(block);
      lock.lock();
      spares_.push_back(std::move(block));
    }
  }

  // Ends the render: every waiting worker stops.
  void cancel() {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    for (SongBuffer& buffer : buffers_) buffer.room.notify_all();
    turn_.notify_all();
  }

 private:
  // With the mutex held: a block written before, to be filled again. Blocks
  // go round between the workers and the writer instead of being freed on
  // one thread and made anew on another, which would leave each thread's
  // allocator holding its own heap of them.
  std::vector<std::int16_t> takeSpare() {
    if (spares_.empty()) return {};
    std::vector<std::int16_t> block = std::move(spares_.back());
    spares_.pop_back();
    return block;
  }

  // With the mutex held: the workers of the songs under way look again.
  void wakeWindow() {
    const std::size_t end = std::min(buffers_.size(), written_ + window_);
    for (std::size_t i = written_; i < end; ++i) buffers_[i].room.notify_one();
  }

  std::mutex mutex_;
  std::condition_variable turn_;
  std::condition_variable writer_;
  std::vector<SongBuffer> buffers_;
  const std::size_t window_;
  const std::size_t budgetBlocks_;
  const std::size_t lowWaterBlocks_;
  std::vector<std::vector<std::int16_t>> spares_;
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
