#include "sound/FlacEncoder.h"

#include <FLAC/stream_encoder.h>
#include <nettle/md5.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "common/RunTimeError.h"
#include "sound/FlacFormat.h"

// libFLAC exports this (Debian's libflac12 lists it among its symbols since
// 1.3.0) without declaring it in its public headers; a chunk's own MD5
// would be thrown away, so each chunk encoder skips it. The name is
// libFLAC's.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" FLAC_API FLAC__bool FLAC__stream_encoder_set_do_md5(FLAC__StreamEncoder* encoder, FLAC__bool value);

namespace melotar {
namespace {

// libFLAC's default level: what the files carried when libsndfile encoded
// them, and within a few percent of the smallest levels at a third of the
// time for square waves.
constexpr unsigned kCompressionLevel = 5;
constexpr unsigned kBitsPerSample = 16;

// A run of whole frames of the sound, from its samples to its frames as
// they go into the stream.
struct Chunk {
  std::uint64_t index = 0;
  std::vector<std::int16_t> samples;
  FlacBytes frames;
  std::uint32_t minFrameBytes = UINT32_MAX;
  std::uint32_t maxFrameBytes = 0;
  bool encoded = false;
  bool hashed = false;
  std::exception_ptr failure;
};

// One libFLAC stream encoder, used again chunk after chunk. Its own stream
// header is dropped; each frame is renumbered to its place in the whole
// stream as libFLAC hands it over.
class ChunkEncoder {
 public:
  ChunkEncoder(int sampleRateHz, const FlacLayout& layout)
      : encoder_(FLAC__stream_encoder_new()), sampleRateHz_(sampleRateHz), layout_(layout) {
    if (encoder_ == nullptr) throw std::bad_alloc();
    wide_.resize(layout_.blockSamples);
  }
  ~ChunkEncoder() { FLAC__stream_encoder_delete(encoder_); }
  ChunkEncoder(const ChunkEncoder&) = delete;
  ChunkEncoder& operator=(const ChunkEncoder&) = delete;

  void encode(Chunk& chunk) {
    // Finishing a stream resets libFLAC's settings, so each chunk sets them.
    FLAC__stream_encoder_set_channels(encoder_, 1);
    FLAC__stream_encoder_set_bits_per_sample(encoder_, kBitsPerSample);
    FLAC__stream_encoder_set_sample_rate(encoder_, static_cast<std::uint32_t>(sampleRateHz_));
    FLAC__stream_encoder_set_compression_level(encoder_, kCompressionLevel);
    FLAC__stream_encoder_set_blocksize(encoder_, layout_.blockSamples);
    FLAC__stream_encoder_set_do_md5(encoder_, false);
    chunk_ = &chunk;
    nextFrame_ = chunk.index * layout_.chunkBlocks;
    failure_ = nullptr;
    chunk.frames.clear();
    chunk.minFrameBytes = UINT32_MAX;
    chunk.maxFrameBytes = 0;
    const FLAC__StreamEncoderInitStatus status =
        FLAC__stream_encoder_init_stream(encoder_, onWrite, nullptr, nullptr, nullptr, this);
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
      throw std::runtime_error(std::string("FLAC encoder: ") + FLAC__StreamEncoderInitStatusString[status]);
    const std::span<const std::int16_t> samples(chunk.samples);
    bool fine = true;
    for (std::size_t at = 0; fine && at < samples.size(); at += layout_.blockSamples) {
      const std::span<const std::int16_t> block =
          samples.subspan(at, std::min<std::size_t>(layout_.blockSamples, samples.size() - at));
      std::copy(block.begin(), block.end(), wide_.begin());
      fine = FLAC__stream_encoder_process_interleaved(encoder_, wide_.data(), static_cast<std::uint32_t>(block.size()));
    }
    // The last frame is encoded when the stream finishes.
    const FLAC__StreamEncoderState state = FLAC__stream_encoder_get_state(encoder_);
    fine = FLAC__stream_encoder_finish(encoder_) && fine;
    if (failure_) std::rethrow_exception(failure_);
    if (!fine) throw std::runtime_error(std::string("FLAC encoder: ") + FLAC__StreamEncoderStateString[state]);
  }

 private:
  static FLAC__StreamEncoderWriteStatus onWrite(const FLAC__StreamEncoder* /*encoder*/, const FLAC__byte buffer[],
                                                std::size_t bytes, std::uint32_t samples,
                                                std::uint32_t /*currentFrame*/, void* data) {
    auto& self = *static_cast<ChunkEncoder*>(data);
    // The stream's own header comes with no samples; the whole stream's is
    // written once, by the writer.
    if (samples == 0) return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    try {
      Chunk& chunk = *self.chunk_;
      const std::size_t before = chunk.frames.size();
      AppendRenumberedFlacFrame(std::span(buffer, bytes), self.nextFrame_++, chunk.frames);
      const auto frameBytes = static_cast<std::uint32_t>(chunk.frames.size() - before);
      chunk.minFrameBytes = std::min(chunk.minFrameBytes, frameBytes);
      chunk.maxFrameBytes = std::max(chunk.maxFrameBytes, frameBytes);
      return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    } catch (...) {
      self.failure_ = std::current_exception();
      return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }
  }

  FLAC__StreamEncoder* encoder_;
  int sampleRateHz_;
  FlacLayout layout_;
  std::vector<FLAC__int32> wide_;
  Chunk* chunk_ = nullptr;
  std::uint64_t nextFrame_ = 0;
  std::exception_ptr failure_;
};

// The MD5 of the signal as FLAC defines it: each sample's little-endian bytes.
class SignalMd5 {
 public:
  SignalMd5() { md5_init(&context_); }
  void add(std::span<const std::int16_t> samples) {
    if constexpr (std::endian::native == std::endian::little) {
      md5_update(&context_, samples.size_bytes(), reinterpret_cast<const std::uint8_t*>(samples.data()));
      return;
    }
    bytes_.resize(samples.size_bytes());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const auto value = static_cast<std::uint16_t>(samples[i]);
      bytes_[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
      bytes_[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    md5_update(&context_, bytes_.size(), bytes_.data());
  }
  std::array<std::uint8_t, 16> digest() {
    std::array<std::uint8_t, 16> digest{};
    md5_digest(&context_, digest.size(), digest.data());
    return digest;
  }

 private:
  md5_ctx context_{};
  std::vector<std::uint8_t> bytes_;
};

void writeBytes(int fd, std::span<const std::uint8_t> bytes, const std::string& name) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) throwFromErrno(wrote < 0 ? errno : ENOSPC, name);
    bytes = bytes.subspan(static_cast<std::size_t>(wrote));
  }
}

void writeBytesAt(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes, const std::string& name) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) throwFromErrno(wrote < 0 ? errno : ENOSPC, name);
    bytes = bytes.subspan(static_cast<std::size_t>(wrote));
    offset += static_cast<std::uint64_t>(wrote);
  }
}

}  // namespace

// The chunks between the caller, who fills them and writes them out in
// order, and the workers, who encode any chunk and take the MD5 of the next
// one in order; all of it under one mutex. A caller that must wait for the
// first chunk does those tasks too. With one thread the caller does
// everything itself as each chunk fills.
struct FlacEncoder::Impl {
  Impl(int fdIn, int rate, unsigned threadsIn, std::string nameIn, FlacLayout layoutIn)
      : fd(fdIn),
        sampleRateHz(rate),
        threads(std::max(threadsIn, 1u)),
        name(std::move(nameIn)),
        layout(layoutIn),
        chunkSamples(static_cast<std::size_t>(layout.blockSamples) * layout.chunkBlocks),
        seekable(::lseek(fd, 0, SEEK_CUR) >= 0) {}

  ~Impl() { stopWorkers(); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  std::unique_ptr<Chunk> freshChunk() {
    std::unique_ptr<Chunk> chunk;
    {
      const std::lock_guard lock(mutex);
      if (!spares.empty()) {
        chunk = std::move(spares.back());
        spares.pop_back();
      }
    }
    if (!chunk) chunk = std::make_unique<Chunk>();
    chunk->index = nextChunk++;
    chunk->samples.clear();
    chunk->samples.reserve(chunkSamples);
    chunk->encoded = chunk->hashed = false;
    chunk->failure = nullptr;
    return chunk;
  }

  void add(std::span<const std::int16_t> samples) {
    while (!samples.empty()) {
      if (!filling) filling = freshChunk();
      const std::size_t take = std::min(samples.size(), chunkSamples - filling->samples.size());
      filling->samples.insert(filling->samples.end(), samples.begin(),
                              samples.begin() + static_cast<std::ptrdiff_t>(take));
      samples = samples.subspan(take);
      totalSamples += static_cast<std::int64_t>(take);
      if (filling->samples.size() == chunkSamples) submit(std::move(filling));
    }
  }

  void submit(std::unique_ptr<Chunk> chunk) {
    if (threads == 1) {
      if (!inlineEncoder) inlineEncoder = std::make_unique<ChunkEncoder>(sampleRateHz, layout);
      inlineEncoder->encode(*chunk);
      md5.add(chunk->samples);
      emit(*chunk);
      const std::lock_guard lock(mutex);
      spares.push_back(std::move(chunk));
      return;
    }
    if (workers.empty()) startWorkers();
    std::unique_lock lock(mutex);
    while (inFlight.size() >= 2 * static_cast<std::size_t>(threads)) emitFront(lock, true);
    toEncode.push_back(chunk.get());
    inFlight.push_back(std::move(chunk));
    // A worker for the new chunk, and one for its MD5 if that may go now;
    // the rest sleep on. A worker looks for more before it waits again.
    work.notify_one();
    if (nextToHash() != nullptr) work.notify_one();
    // What is already done goes out now rather than at the next wait.
    while (!inFlight.empty() && isDone(*inFlight.front())) emitFront(lock, false);
  }

  void flush() {
    if (filling && !filling->samples.empty()) submit(std::move(filling));
    filling.reset();
    std::unique_lock lock(mutex);
    while (!inFlight.empty()) emitFront(lock, true);
  }

  static bool isDone(const Chunk& chunk) { return chunk.encoded && chunk.hashed; }

  // With the mutex held: writes out the first chunk in flight, waiting for
  // it to be done when `wait`, and keeps its buffers for a chunk to come.
  void emitFront(std::unique_lock<std::mutex>& lock, bool wait) {
    // The caller waits by working: its thread would be idle otherwise.
    while (wait && !isDone(*inFlight.front())) {
      if (!doOneTask(lock, inlineEncoder)) done.wait(lock);
    }
    std::unique_ptr<Chunk> chunk = std::move(inFlight.front());
    inFlight.pop_front();
    lock.unlock();
    // A chunk that cannot be written is not kept: the stream has failed.
    emit(*chunk);
    lock.lock();
    spares.push_back(std::move(chunk));
  }

  void emit(const Chunk& chunk) {
    if (chunk.failure) std::rethrow_exception(chunk.failure);
    writeBytes(fd, chunk.frames, name);
    minFrameBytes = std::min(minFrameBytes, chunk.minFrameBytes);
    maxFrameBytes = std::max(maxFrameBytes, chunk.maxFrameBytes);
  }

  // With the mutex held: whether the chunk next in order for the MD5 has
  // been handed over and no worker is hashing.
  Chunk* nextToHash() {
    if (hashing || inFlight.empty()) return nullptr;
    const std::uint64_t first = inFlight.front()->index;
    if (hashNext < first || hashNext - first >= inFlight.size()) return nullptr;
    return inFlight[static_cast<std::size_t>(hashNext - first)].get();
  }

  void startWorkers() {
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back([this] { workLoop(); });
  }

  void workLoop() {
    std::unique_ptr<ChunkEncoder> encoder;
    std::unique_lock lock(mutex);
    for (;;) {
      work.wait(lock, [&] { return stopping || nextToHash() != nullptr || !toEncode.empty(); });
      if (stopping) return;
      doOneTask(lock, encoder);
    }
  }

  // With the mutex held: takes the MD5 of the next chunk in order or
  // encodes a chunk, with the mutex let go meanwhile; false when there is
  // nothing to do. The MD5 goes first: it is the one task that must go in
  // order.
  bool doOneTask(std::unique_lock<std::mutex>& lock, std::unique_ptr<ChunkEncoder>& encoder) {
    if (Chunk* chunk = nextToHash()) {
      hashing = true;
      lock.unlock();
      md5.add(chunk->samples);
      lock.lock();
      hashing = false;
      ++hashNext;
      chunk->hashed = true;
      done.notify_one();
      if (nextToHash() != nullptr) work.notify_one();
      return true;
    }
    if (toEncode.empty()) return false;
    Chunk* chunk = toEncode.front();
    toEncode.pop_front();
    lock.unlock();
    try {
      if (!encoder) encoder = std::make_unique<ChunkEncoder>(sampleRateHz, layout);
      encoder->encode(*chunk);
    } catch (...) {
      chunk->failure = std::current_exception();
    }
    lock.lock();
    chunk->encoded = true;
    done.notify_one();
    return true;
  }

  void stopWorkers() {
    {
      const std::lock_guard lock(mutex);
      stopping = true;
    }
    work.notify_all();
    workers.clear();
  }

  const int fd;
  const int sampleRateHz;
  const unsigned threads;
  const std::string name;
  const FlacLayout layout;
  const std::size_t chunkSamples;
  const bool seekable;

  // The caller's own.
  std::unique_ptr<Chunk> filling;
  std::uint64_t nextChunk = 0;
  std::int64_t totalSamples = 0;
  std::uint32_t minFrameBytes = UINT32_MAX;
  std::uint32_t maxFrameBytes = 0;
  std::unique_ptr<ChunkEncoder> inlineEncoder;  // the caller's own
  bool finished = false;

  // Taken chunk by chunk in order, by one thread at a time (see hashing).
  SignalMd5 md5;

  std::mutex mutex;
  std::condition_variable work;                 // workers: a chunk to encode or hash, or stop
  std::condition_variable done;                 // the caller: a chunk encoded or hashed
  std::deque<std::unique_ptr<Chunk>> inFlight;  // in order, not yet written
  std::deque<Chunk*> toEncode;
  std::uint64_t hashNext = 0;
  bool hashing = false;
  bool stopping = false;
  std::vector<std::unique_ptr<Chunk>> spares;
  std::vector<std::jthread> workers;  // last: joined before the rest goes
};

FlacEncoder::FlacEncoder(int fd, int sampleRateHz, const std::vector<std::string>& comments, unsigned threads,
                         std::string name, FlacLayout layout)
    : impl_(std::make_unique<Impl>(fd, sampleRateHz, threads, std::move(name), layout)) {
  FlacStreamInfo info;
  info.blockSamples = layout.blockSamples;
  info.sampleRateHz = sampleRateHz;
  FlacBytes header{'f', 'L', 'a', 'C'};
  const FlacBytes streamInfo = FlacStreamInfoBlock(info, false);
  const FlacBytes tags = FlacVorbisCommentBlock(FLAC__VENDOR_STRING, comments, true);
  header.insert(header.end(), streamInfo.begin(), streamInfo.end());
  header.insert(header.end(), tags.begin(), tags.end());
  writeBytes(fd, header, impl_->name);
}

FlacEncoder::~FlacEncoder() = default;

void FlacEncoder::write(std::span<const std::int16_t> samples) { impl_->add(samples); }

void FlacEncoder::finish() {
  Impl& impl = *impl_;
  if (impl.finished) return;
  impl.finished = true;
  impl.flush();
  impl.stopWorkers();
  if (!impl.seekable) return;
  FlacStreamInfo info;
  info.blockSamples = impl.layout.blockSamples;
  info.sampleRateHz = impl.sampleRateHz;
  info.totalSamples = static_cast<std::uint64_t>(impl.totalSamples);
  if (impl.totalSamples > 0) {
    info.minFrameBytes = impl.minFrameBytes;
    info.maxFrameBytes = impl.maxFrameBytes;
  }
  info.md5 = impl.md5.digest();
  writeBytesAt(impl.fd, kFlacStreamInfoBodyOffset, FlacStreamInfoBody(info), impl.name);
}

std::int64_t FlacEncoder::frames() const { return impl_->totalSamples; }

}  // namespace melotar
