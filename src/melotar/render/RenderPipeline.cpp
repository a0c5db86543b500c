#include "melotar/render/RenderPipeline.h"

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

// Samples go from a worker to the writer in chunks of this many: large, so
// that the writer does little more than one write(2) of 256 KB per chunk,
// yet small beside the budget, so that a song streams soon after it starts.
constexpr std::size_t kChunkSamples = 128 * 1024;
constexpr std::size_t kChunkBytes = kChunkSamples * sizeof(std::int16_t);
// Chunks the song being written may hold beyond the shared budget, so that
// it streams on while songs ahead of it have taken all the rest.
constexpr std::size_t kStreamingChunks = 2;

using Chunk = std::vector<std::int16_t>;

// One song's samples between its worker and the writer.
struct SongBuffer {
  std::deque<Chunk> chunks;
  bool finished = false;
  std::exception_ptr failure;
  // Its worker waits here for room; only the writer's progress gives it.
  std::condition_variable room;
};

// What the workers and the writer share, all under one mutex: the songs'
// buffers, the chunks they hold together, how far the writer has come.
// Each waits on a condition of its own, woken only when it may go on, so
// that the writer (the pace of the whole render) never competes with a crowd
// of workers woken for nothing.
class RenderAhead {
 public:
  RenderAhead(std::size_t songs, std::size_t budgetChunks)
      : buffers_(songs), budgetChunks_(budgetChunks), lowWaterChunks_(budgetChunks * 3 / 4) {}

  // A worker: an empty chunk to fill, with room for kChunkSamples.
  Chunk takeChunk() {
    std::unique_lock lock(mutex_);
    if (spares_.empty()) {
      lock.unlock();
      Chunk chunk;
      chunk.reserve(kChunkSamples);
      return chunk;
    }
    Chunk chunk = std::move(spares_.back());
    spares_.pop_back();
    return chunk;
  }

  // A worker: the next chunk of `song`, once the budget has room for it
  // (the song being written always streams on). Throws RenderCancelled once
  // the render has ended.
  void publish(std::size_t song, Chunk&& chunk) {
    std::unique_lock lock(mutex_);
    SongBuffer& buffer = buffers_[song];
    ++waiting_;
    buffer.room.wait(lock, [&] {
      return cancelled_ || chunksHeld_ < budgetChunks_ || (song == written_ && buffer.chunks.size() < kStreamingChunks);
    });
    --waiting_;
    if (cancelled_) throw RenderCancelled{};
    buffer.chunks.push_back(std::move(chunk));
    ++chunksHeld_;
    if (song == written_) writer_.notify_one();
  }

  // A worker: `song` is complete with its `last` samples (perhaps none), or
  // failed with `failure`.
  void finish(std::size_t song, Chunk&& last, std::exception_ptr failure) {
    if (!failure && !last.empty()) {
      publish(song, std::move(last));
    } else {
      last.clear();
      const std::lock_guard lock(mutex_);
      spares_.push_back(std::move(last));
    }
    const std::lock_guard lock(mutex_);
    buffers_[song].finished = true;
    buffers_[song].failure = std::move(failure);
    if (song == written_) writer_.notify_one();
  }

  bool cancelled() {
    const std::lock_guard lock(mutex_);
    return cancelled_;
  }

  // The writer: hands song `song`'s samples to `sink` as they come until the
  // song is complete, rethrowing its worker's failure; then the next song
  // becomes the one that streams.
  void drainInto(std::size_t song, const SampleSink& sink) {
    SongBuffer& buffer = buffers_[song];
    std::deque<Chunk> ready;
    for (;;) {
      std::unique_lock lock(mutex_);
      writer_.wait(lock, [&] { return !buffer.chunks.empty() || buffer.finished; });
      if (buffer.chunks.empty()) {
        if (buffer.failure) std::rethrow_exception(buffer.failure);
        written_ = song + 1;
        if (written_ < buffers_.size()) buffers_[written_].room.notify_one();
        return;
      }
      // Everything the song holds is written in one go, outside the lock.
      ready.swap(buffer.chunks);
      buffer.room.notify_one();
      lock.unlock();
      for (const Chunk& chunk : ready) sink(chunk);
      lock.lock();
      const bool wasAboveLowWater = chunksHeld_ > lowWaterChunks_;
      chunksHeld_ -= ready.size();
      for (Chunk& chunk : ready) {
        chunk.clear();
        spares_.push_back(std::move(chunk));
      }
      ready.clear();
      // Workers waiting for room go on together once a good part is free.
      if (wasAboveLowWater && chunksHeld_ <= lowWaterChunks_ && waiting_ > 0) wakeAll();
    }
  }

  // Ends the render: every waiting worker stops.
  void cancel() {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    wakeAll();
  }

 private:
  // With the mutex held.
  void wakeAll() {
    for (std::size_t i = written_; i < buffers_.size(); ++i) buffers_[i].room.notify_one();
  }

  std::mutex mutex_;
  std::condition_variable writer_;
  std::vector<SongBuffer> buffers_;
  const std::size_t budgetChunks_;
  const std::size_t lowWaterChunks_;
  // Chunks written before, to be filled again: they go round between the
  // workers and the writer instead of being freed on one thread and made anew
  // on another, which would leave each thread's allocator a heap of its own.
  std::vector<Chunk> spares_;
  std::size_t chunksHeld_ = 0;  // published, not yet written
  std::size_t written_ = 0;     // songs handed to the writer completely
  std::size_t waiting_ = 0;     // workers publishing, perhaps waiting for room
  bool cancelled_ = false;
};

// A worker's render of one song into chunks for `ahead`.
void RenderSongAhead(RenderAhead& ahead, std::size_t song, const SongJob& job, const JobSound& sound,
                     JobCollection& collection) {
  Chunk chunk = ahead.takeChunk();
  try {
    RenderJobSamples(job, sound, collection, [&](std::span<const std::int16_t> samples) {
      while (!samples.empty()) {
        const std::size_t room = kChunkSamples - chunk.size();
        const std::size_t count = std::min(room, samples.size());
        chunk.insert(chunk.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(count));
        samples = samples.subspan(count);
        if (chunk.size() == kChunkSamples) {
          ahead.publish(song, std::move(chunk));
          chunk = ahead.takeChunk();
        }
      }
    });
  } catch (const RenderCancelled&) {
    throw;
  } catch (...) {
    ahead.finish(song, std::move(chunk), std::current_exception());
    return;
  }
  ahead.finish(song, std::move(chunk), nullptr);
}

}  // namespace

void RenderJobsInOrder(const std::vector<SongJob>& jobs, const JobSound& sound, unsigned threads,
                       const SampleSink& intoWriter, const std::function<void(const SongJob&)>& jobWritten,
                       std::size_t aheadBytes) {
  // A single song goes to a worker too: its writing then overlaps its rendering.
  if (threads <= 1 || jobs.empty()) {
    JobCollection collection;
    for (const SongJob& job : jobs) {
      RenderJobSamples(job, sound, collection, intoWriter);
      if (jobWritten) jobWritten(job);
    }
    return;
  }
  const std::size_t workerCount = std::min<std::size_t>(threads, jobs.size());
  RenderAhead ahead(jobs.size(), std::max<std::size_t>(aheadBytes / kChunkBytes, 1));
  std::atomic<std::size_t> nextJob{0};
  const auto work = [&] {
    JobCollection collection;
    try {
      // Songs are taken in order, so the one being written is always under way.
      for (std::size_t i = nextJob++; i < jobs.size() && !ahead.cancelled(); i = nextJob++) {
        RenderSongAhead(ahead, i, jobs[i], sound, collection);
      }
    } catch (const RenderCancelled&) {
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
