#include "sound/FlacEncoder.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "common/RunTimeError.h"

namespace melotar {
namespace {

// libFLAC's default level: within a few percent of the smallest levels at a
// third of the time for square waves.
constexpr unsigned kCompressionLevel = 5;
constexpr unsigned kBitsPerSample = 16;
// Samples in a frame: what libFLAC chooses for 48 kHz, set so that every
// rate gets the same.
constexpr unsigned kBlockSamples = 4096;
// libFLAC hands over a frame at a time, a few kilobytes; they go out in
// writes of about this much.
constexpr std::size_t kWriteBytes = 64 * 1024;
// Samples widened for libFLAC at a time.
constexpr std::size_t kWidenSamples = 4096;

}  // namespace

struct FlacEncoder::Impl {
  Impl(int fdIn, std::string nameIn)
      : fd(fdIn),
        name(std::move(nameIn)),
        seekable(::lseek(fd, 0, SEEK_CUR) >= 0),
        encoder(FLAC__stream_encoder_new()) {
    if (encoder == nullptr) throw std::bad_alloc();
    pending.reserve(kWriteBytes);
  }
  ~Impl() {
    // libFLAC finishes a stream it deletes; a stream left unfinished is
    // abandoned, so nothing more goes out.
    abandoned = true;
    FLAC__stream_encoder_delete(encoder);
    if (comments != nullptr) FLAC__metadata_object_delete(comments);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Writes out what is held; false (with the error kept) when that fails.
  bool flush() {
    std::span<const std::uint8_t> bytes(pending);
    while (!bytes.empty()) {
      const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        failedErrno = wrote < 0 ? errno : ENOSPC;
        return false;
      }
      bytes = bytes.subspan(static_cast<std::size_t>(wrote));
    }
    pending.clear();
    return true;
  }

  static Impl& of(void* data) { return *static_cast<Impl*>(data); }

  static FLAC__StreamEncoderWriteStatus onWrite(const FLAC__StreamEncoder* /*encoder*/, const FLAC__byte buffer[],
                                                std::size_t bytes, std::uint32_t /*samples*/,
                                                std::uint32_t /*currentFrame*/, void* data) {
    Impl& self = of(data);
    if (self.abandoned || self.failedErrno != 0) return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    self.pending.insert(self.pending.end(), buffer, buffer + bytes);
    if (self.pending.size() >= kWriteBytes && !self.flush()) return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
  }

  static FLAC__StreamEncoderSeekStatus onSeek(const FLAC__StreamEncoder* /*encoder*/, FLAC__uint64 offset, void* data) {
    Impl& self = of(data);
    if (self.abandoned || !self.flush()) return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    return ::lseek(self.fd, static_cast<off_t>(offset), SEEK_SET) >= 0 ? FLAC__STREAM_ENCODER_SEEK_STATUS_OK
                                                                       : FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
  }

  static FLAC__StreamEncoderTellStatus onTell(const FLAC__StreamEncoder* /*encoder*/, FLAC__uint64* offset,
                                              void* data) {
    const Impl& self = of(data);
    const off_t at = ::lseek(self.fd, 0, SEEK_CUR);
    if (at < 0) return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
    *offset = static_cast<FLAC__uint64>(at) + self.pending.size();
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
  }

  [[noreturn]] void throwFailure(const char* what) const {
    if (failedErrno != 0) throwFromErrno(failedErrno, name);
    throw std::runtime_error(std::string("FLAC encoder: ") + what);
  }

  const int fd;
  const std::string name;
  const bool seekable;
  FLAC__StreamEncoder* encoder;
  FLAC__StreamMetadata* comments = nullptr;  // the encoder's until it is deleted
  std::vector<std::uint8_t> pending;         // encoded, not yet written
  std::vector<FLAC__int32> wide;
  std::int64_t totalSamples = 0;
  int failedErrno = 0;  // of the first write that failed
  bool abandoned = false;
  bool finished = false;
};

FlacEncoder::FlacEncoder(int fd, int sampleRateHz, const std::vector<std::string>& comments, std::string name)
    : impl_(std::make_unique<Impl>(fd, std::move(name))) {
  Impl& impl = *impl_;
  impl.comments = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
  if (impl.comments == nullptr) throw std::bad_alloc();
  for (const std::string& comment : comments) {
    FLAC__StreamMetadata_VorbisComment_Entry entry{};
    entry.length = static_cast<FLAC__uint32>(comment.size());
    // libFLAC copies the entry; it never writes through the pointer.
    entry.entry = reinterpret_cast<FLAC__byte*>(const_cast<char*>(comment.data()));
    if (!FLAC__metadata_object_vorbiscomment_append_comment(impl.comments, entry, true)) throw std::bad_alloc();
  }
  FLAC__StreamEncoder* encoder = impl.encoder;
  FLAC__stream_encoder_set_channels(encoder, 1);
  FLAC__stream_encoder_set_bits_per_sample(encoder, kBitsPerSample);
  FLAC__stream_encoder_set_sample_rate(encoder, static_cast<std::uint32_t>(sampleRateHz));
  FLAC__stream_encoder_set_compression_level(encoder, kCompressionLevel);
  FLAC__stream_encoder_set_blocksize(encoder, kBlockSamples);
  FLAC__stream_encoder_set_metadata(encoder, &impl.comments, 1);
  // On a pipe libFLAC cannot go back, so STREAMINFO keeps its unknowns.
  const FLAC__StreamEncoderInitStatus status =
      FLAC__stream_encoder_init_stream(encoder, Impl::onWrite, impl.seekable ? Impl::onSeek : nullptr,
                                       impl.seekable ? Impl::onTell : nullptr, nullptr, &impl);
  if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
    if (status == FLAC__STREAM_ENCODER_INIT_STATUS_ENCODER_ERROR)
      impl.throwFailure(FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(encoder)]);
    impl.throwFailure(FLAC__StreamEncoderInitStatusString[status]);
  }
  // The header goes out now, so that a descriptor that cannot be written is
  // told at once.
  if (!impl.flush()) impl.throwFailure("write");
}

FlacEncoder::~FlacEncoder() = default;

void FlacEncoder::write(std::span<const std::int16_t> samples) {
  Impl& impl = *impl_;
  while (!samples.empty()) {
    const std::size_t count = std::min(samples.size(), kWidenSamples);
    impl.wide.assign(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(count));
    if (!FLAC__stream_encoder_process_interleaved(impl.encoder, impl.wide.data(), static_cast<std::uint32_t>(count)))
      impl.throwFailure(FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(impl.encoder)]);
    impl.totalSamples += static_cast<std::int64_t>(count);
    samples = samples.subspan(count);
  }
}

void FlacEncoder::finish() {
  Impl& impl = *impl_;
  if (impl.finished) return;
  impl.finished = true;
  // The last frame is encoded when the stream finishes; then libFLAC goes
  // back to STREAMINFO (flushing what is held first).
  const bool fine = FLAC__stream_encoder_finish(impl.encoder) != 0;
  if (!fine || !impl.flush()) impl.throwFailure("finishing the stream");
}

std::int64_t FlacEncoder::frames() const { return impl_->totalSamples; }

}  // namespace melotar
