#include "sound/SoundEncoder.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "common/RunTimeError.h"
#include "platform/WriteAll.h"
#include "sound/FileTags.h"
#include "sound/FlacEncoder.h"

namespace melotar {

// The descriptor the encoder writes through, as libsndfile's virtual I/O.
// A regular file seeks as usual. On a pipe only the position already
// reached can be "sought"; an encoder that tries to go back (the MP3
// writer's frame of totals at the start) is told it cannot, and what it
// writes before it seeks again is dropped, since it belongs to a place that
// has already left, so the stream keeps its first, "unknown" values. (FLAC
// has an encoder of its own, FlacEncoder, with the same rule for pipes.)
struct EncoderOutput {
  int fd = -1;
  bool seekable = false;
  sf_count_t position = 0;  // on a pipe: bytes passed on so far
  bool misplaced = false;   // a pipe after a refused seek
  int failedErrno = 0;      // of the first write that failed
};

namespace {

SNDFILE* asFile(void* file) { return static_cast<SNDFILE*>(file); }

// A regular file open for reading and writing is tagged once complete; a
// pipe, or standard output sent to a file (open for writing only), is
// written as a stream from start to end.
bool TaggableAfterwards(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return ::lseek(fd, 0, SEEK_CUR) >= 0 && flags >= 0 && (flags & O_ACCMODE) == O_RDWR;
}
EncoderOutput& outputOf(void* data) { return *static_cast<EncoderOutput*>(data); }

sf_count_t outputLength(void* data) {
  EncoderOutput& output = outputOf(data);
  if (!output.seekable) return output.position;
  struct stat info {};
  return ::fstat(output.fd, &info) == 0 ? info.st_size : -1;
}

sf_count_t outputSeek(sf_count_t offset, int whence, void* data) {
  EncoderOutput& output = outputOf(data);
  if (output.seekable) return ::lseek(output.fd, offset, whence);
  const sf_count_t target = whence == SEEK_SET ? offset : output.position + offset;
  output.misplaced = target != output.position;
  return output.misplaced ? -1 : target;
}

sf_count_t outputRead(void* /*buffer*/, sf_count_t /*count*/, void* /*data*/) { return 0; }

sf_count_t outputWrite(const void* buffer, sf_count_t count, void* data) {
  EncoderOutput& output = outputOf(data);
  if (output.misplaced) return count;
  const auto* bytes = static_cast<const char*>(buffer);
  sf_count_t done = 0;
  while (done < count) {
    const ssize_t wrote = ::write(output.fd, bytes + done, static_cast<std::size_t>(count - done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (output.failedErrno == 0) output.failedErrno = wrote < 0 ? errno : ENOSPC;
      break;
    }
    done += wrote;
  }
  if (!output.seekable) output.position += done;
  return done;
}

sf_count_t outputTell(void* data) {
  EncoderOutput& output = outputOf(data);
  return output.seekable ? ::lseek(output.fd, 0, SEEK_CUR) : output.position;
}

int libsndfileFormat(EncodedFormat format) {
  switch (format) {
    case EncodedFormat::Flac: break;  // our own encoder
    case EncodedFormat::OggVorbis: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case EncodedFormat::Opus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case EncodedFormat::Mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  }
  return 0;
}

// The rates Opus encodes at, and the MPEG audio rates.
constexpr std::array kOpusRatesHz = {8000, 12000, 16000, 24000, 48000};
constexpr std::array kMp3RatesHz = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

template <std::size_t N>
std::string rateList(const std::array<int, N>& rates) {
  std::string text;
  for (std::size_t i = 0; i < N; ++i) text += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::to_string(rates[i]);
  return text;
}

// The tags as Vorbis comments, named as players expect.
std::vector<std::string> vorbisComments(const SoundTags& tags) {
  const std::pair<const char*, const std::string*> fields[] = {{"title", &tags.title},
                                                               {"album", &tags.album},
                                                               {"tracknumber", &tags.trackNumber},
                                                               {"tracktotal", &tags.trackTotal},
                                                               {"software", &tags.software}};
  std::vector<std::string> comments;
  for (const auto& [field, value] : fields) {
    if (!value->empty()) comments.push_back(std::string(field) + "=" + *value);
  }
  return comments;
}

void setTags(SNDFILE* file, const SoundTags& tags) {
  const std::pair<int, const std::string*> fields[] = {{SF_STR_TITLE, &tags.title},
                                                       {SF_STR_ALBUM, &tags.album},
                                                       {SF_STR_TRACKNUMBER, &tags.trackNumber},
                                                       {SF_STR_SOFTWARE, &tags.software}};
  for (const auto& [field, value] : fields) {
    if (!value->empty()) sf_set_string(file, field, value->c_str());
  }
}

}  // namespace

bool HasQuality(EncodedFormat format) { return format != EncodedFormat::Flac; }

double DefaultQuality(EncodedFormat format) {
  switch (format) {
    case EncodedFormat::Opus: return 4;
    case EncodedFormat::Mp3: return 8;
    case EncodedFormat::OggVorbis:
    case EncodedFormat::Flac: break;
  }
  return 6;
}

std::optional<std::string> UnsupportedRate(EncodedFormat format, int sampleRateHz) {
  const auto listed = [&](const auto& rates) {
    return std::find(rates.begin(), rates.end(), sampleRateHz) != rates.end();
  };
  if (format == EncodedFormat::Opus && !listed(kOpusRatesHz))
    return "Opus is encoded at " + rateList(kOpusRatesHz) + " Hz";
  if (format == EncodedFormat::Mp3 && !listed(kMp3RatesHz)) return "MP3 is encoded at " + rateList(kMp3RatesHz) + " Hz";
  return std::nullopt;
}

SoundEncoder::SoundEncoder(int fd, EncodedFormat format, int sampleRateHz, const SoundTags& tags,
                           std::optional<double> quality, std::string name)
    : output_(std::make_unique<EncoderOutput>()),
      format_(format),
      name_(std::move(name)),
      fd_(fd),
      taggable_(TaggableAfterwards(fd)),
      tags_(tags) {
  // A file is tagged when it is complete; a pipe as the stream passes.
  const SoundTags onTheWay = taggable_ ? SoundTags{} : tags;
  if (format == EncodedFormat::Flac) {
    flac_ = std::make_unique<FlacEncoder>(fd, sampleRateHz, vorbisComments(onTheWay), name_);
    return;
  }
  output_->fd = fd;
  output_->seekable = taggable_;
  if (format == EncodedFormat::Mp3 && !taggable_) writeAll(fd, Id3v2TagBytes(tags), name_);
  SF_INFO info{};
  info.samplerate = sampleRateHz;
  info.channels = 1;
  info.format = libsndfileFormat(format);
  if (format == EncodedFormat::Mp3 && ::lseek(fd, 0, SEEK_CUR) < 0) {
    // libsndfile leaves out MP3's summary frame (written first, filled in at
    // the end) only for a descriptor it sees is a pipe; MP3 never seeks back
    // otherwise.
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  } else {
    SF_VIRTUAL_IO io{outputLength, outputSeek, outputRead, outputWrite, outputTell};
    file_ = sf_open_virtual(&io, SFM_WRITE, &info, output_.get());
  }
  if (file_ == nullptr) {
    if (output_->failedErrno != 0) throwFromErrno(output_->failedErrno, name_);
    throw RunTimeError(err::kPathFileAccessError, name_);
  }
  if (format != EncodedFormat::Mp3) setTags(asFile(file_), onTheWay);
  if (HasQuality(format)) {
    // libsndfile's level runs from 0 (best) to 1 (smallest).
    double level =
        1.0 - std::clamp(quality.value_or(DefaultQuality(format)), kLowestQuality, kBestQuality) / kBestQuality;
    sf_command(asFile(file_), SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
  }
}

SoundEncoder::~SoundEncoder() {
  if (file_ != nullptr) sf_close(asFile(file_));
}

void SoundEncoder::throwWriteFailure() const {
  if (output_->failedErrno != 0) throwFromErrno(output_->failedErrno, name_);
  // A pipe libsndfile writes itself reports through errno.
  if (errno != 0) throwFromErrno(errno, name_);
  throw RunTimeError(err::kDeviceIoError, name_);
}

void SoundEncoder::write(std::span<const std::int16_t> samples) {
  if (flac_) {
    flac_->write(samples);
    frames_ = flac_->frames();
    return;
  }
  const auto count = static_cast<sf_count_t>(samples.size());
  errno = 0;
  if (sf_write_short(asFile(file_), samples.data(), count) != count || output_->failedErrno != 0) throwWriteFailure();
  frames_ += count;
}

void SoundEncoder::finish() {
  // A FLAC stream without a frame is one that some players refuse,
  // libsndfile starts an MP3 stream with its first samples, so an empty
  // sound would leave an empty file, and an Ogg stream of headers alone is
  // one that opus and vorbis decoders refuse to open; one silent sample (a
  // fiftieth of a millisecond) makes each a file that players open.
  if (flac_) {
    if (frames_ == 0) flac_->write(std::array<std::int16_t, 1>{});
    flac_->finish();
    if (taggable_) WriteFileTags(fd_, format_, tags_, name_);
    return;
  }
  if (frames_ == 0) {
    const std::int16_t silence = 0;
    errno = 0;
    if (sf_write_short(asFile(file_), &silence, 1) != 1) throwWriteFailure();
  }
  SNDFILE* file = asFile(file_);
  file_ = nullptr;
  errno = 0;
  if (sf_close(file) != 0 || output_->failedErrno != 0) throwWriteFailure();
  if (taggable_) {
    WriteFileTags(fd_, format_, tags_, name_);
  } else if (format_ == EncodedFormat::Mp3) {
    writeAll(fd_, Id3v1TagBytes(tags_), name_);
  }
}

}  // namespace melotar
