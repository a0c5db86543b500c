#include "melotar/RenderPipeline.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "common/RunTimeError.h"
#include "platform/FileAccess.h"
#include "platform/TemporaryFolder.h"

namespace melotar::cli {
namespace {

// Thrown inside a worker's render when the render as a whole has failed.
struct RenderCancelled {};

// One song's samples between its worker and the writer, in order: blocks
// in memory up to a limit, then stretches of a spill file.
class SongBuffer {
 public:
  explicit SongBuffer(std::size_t memoryBlocks) : memoryBlocks_(memoryBlocks) {}

  // The worker: the next samples of the song.
  void push(std::span<const std::int16_t> samples) {
    std::unique_lock lock(mutex_);
    if (blocksInMemory_ < memoryBlocks_) {
      pieces_.push_back(Piece{std::vector<std::int16_t>(samples.begin(), samples.end()), 0, 0});
      ++blocksInMemory_;
      changed_.notify_all();
      return;
    }
    if (!spill_.isOpen()) spill_ = CreateUnnamedTemporaryFile();
    const std::uint64_t offset = spillBytes_;
    lock.unlock();
    // The writer reads only stretches already listed, so this one is written
    // without the lock.
    spill_.writeAll(std::string_view(reinterpret_cast<const char*>(samples.data()), samples.size_bytes()), "spill");
    lock.lock();
    spillBytes_ += samples.size_bytes();
    if (!pieces_.empty() && pieces_.back().samples.empty() &&
        pieces_.back().spillOffset + pieces_.back().spillBytes == offset) {
      pieces_.back().spillBytes += samples.size_bytes();
    } else {
      pieces_.push_back(Piece{{}, offset, samples.size_bytes()});
    }
    changed_.notify_all();
  }

  // The worker: the song is complete, or failed with `failure`.
  void finish(std::exception_ptr failure) {
    const std::lock_guard lock(mutex_);
    finished_ = true;
    failure_ = std::move(failure);
    changed_.notify_all();
  }

  // The writer: hands the song's samples to `sink` as they come, until the
  // song is complete; rethrows the worker's failure.
  void drainInto(const SampleSink& sink) {
    std::vector<std::int16_t> block;
    for (;;) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !pieces_.empty() || finished_; });
      if (pieces_.empty()) {
        if (failure_) std::rethrow_exception(failure_);
        return;
      }
      Piece piece = std::move(pieces_.front());
      pieces_.pop_front();
      if (!piece.samples.empty()) --blocksInMemory_;
      lock.unlock();
      if (!piece.samples.empty()) {
        sink(piece.samples);
      } else {
        replaySpill(piece, block, sink);
      }
    }
  }

 private:
  struct Piece {
    std::vector<std::int16_t> samples;  // a block in memory, or empty for a stretch of the spill file
    std::uint64_t spillOffset = 0;
    std::uint64_t spillBytes = 0;
  };

  void replaySpill(const Piece& piece, std::vector<std::int16_t>& block, const SampleSink& sink) {
    block.resize(kReplaySamples);
    std::uint64_t offset = piece.spillOffset;
    const std::uint64_t end = piece.spillOffset + piece.spillBytes;
    while (offset < end) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(end - offset, kReplaySamples * 2));
      const std::size_t got =
          spill_.readAt(offset, std::span<char>(reinterpret_cast<char*>(block.data()), want), "spill");
      if (got == 0) throw RunTimeError(err::kInputPastEndOfFile, "spill");
      offset += got;
      sink(std::span<const std::int16_t>(block.data(), got / sizeof(std::int16_t)));
    }
  }

  static constexpr std::size_t kReplaySamples = 16 * 1024;
  const std::size_t memoryBlocks_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Piece> pieces_;
  std::size_t blocksInMemory_ = 0;
  FileHandle spill_;
  std::uint64_t spillBytes_ = 0;
  bool finished_ = false;
  std::exception_ptr failure_;
};

// A block as the renderers hand them on: 16 K samples of 2 bytes.
constexpr std::size_t kBlockBytes = 32 * 1024;

}  // namespace

void RenderJobsInOrder(const std::vector<SongJob>& jobs, const JobSound& sound, unsigned threads,
                       const SampleSink& intoWriter, const std::function<void(const SongJob&)>& jobWritten) {
  if (threads <= 1 || jobs.size() <= 1) {
    for (const SongJob& job : jobs) {
      RenderJobSamples(job, sound, intoWriter);
      if (jobWritten) jobWritten(job);
    }
    return;
  }
  const std::size_t workerCount = std::min<std::size_t>(threads, jobs.size());
  // Songs beyond the one being written that may be rendered at once.
  const std::size_t window = 2 * workerCount;
  const std::size_t memoryBlocks = std::max<std::size_t>(2, kRenderAheadMemoryBytes / kBlockBytes / (window + 1));

  std::vector<std::unique_ptr<SongBuffer>> buffers;
  buffers.reserve(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) buffers.push_back(std::make_unique<SongBuffer>(memoryBlocks));

  std::mutex mutex;
  std::condition_variable windowMoved;
  std::size_t written = 0;  // jobs handed to the writer completely
  std::atomic<bool> cancelled{false};
  std::atomic<std::size_t> nextJob{0};

  const auto work = [&] {
    for (std::size_t i = nextJob++; i < jobs.size(); i = nextJob++) {
      {
        std::unique_lock lock(mutex);
        windowMoved.wait(lock, [&] { return cancelled || i < written + window; });
      }
      if (cancelled) return;
      SongBuffer& buffer = *buffers[i];
      try {
        RenderJobSamples(jobs[i], sound, [&](std::span<const std::int16_t> samples) {
          if (cancelled) throw RenderCancelled{};
          buffer.push(samples);
        });
        buffer.finish(nullptr);
      } catch (const RenderCancelled&) {
        buffer.finish(nullptr);
        return;
      } catch (...) {
        buffer.finish(std::current_exception());
      }
    }
  };

  {
    std::vector<std::jthread> workers;
    // Declared after the workers, so it ends first: whatever way this scope
    // is left, the workers are told to stop before they are joined.
    struct StopWorkers {
      std::atomic<bool>& cancelled;
      std::mutex& mutex;
      std::condition_variable& windowMoved;
      ~StopWorkers() {
        {
          const std::lock_guard lock(mutex);
          cancelled = true;
        }
        windowMoved.notify_all();
      }
    } stopWorkers{cancelled, mutex, windowMoved};
    for (std::size_t t = 0; t < workerCount; ++t) workers.emplace_back(work);

    for (std::size_t i = 0; i < jobs.size(); ++i) {
      buffers[i]->drainInto(intoWriter);
      buffers[i].reset();
      if (jobWritten) jobWritten(jobs[i]);
      {
        const std::lock_guard lock(mutex);
        written = i + 1;
      }
      windowMoved.notify_all();
    }
  }
}

}  // namespace melotar::cli
