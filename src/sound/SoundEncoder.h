#pragma once
// 16-bit mono sound encoded as it is rendered (FLAC, Ogg Vorbis, Opus, MP3)
// onto an open file descriptor: a regular file or a pipe. A file gets its
// tags from TagLib once it is complete (FileTags.h). On a pipe the tags are
// what can be written on the way: the Vorbis comments of the stream's
// headers, MP3's ID3v2 tag before the first frame and its ID3v1 tag after
// the last; what an encoder would go back to fill in at the end is left as
// the format's "unknown" values.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace melotar {

enum class EncodedFormat { Flac, OggVorbis, Opus, Mp3 };

// What a listener's player shows; empty fields are left out.
struct SoundTags {
  std::string title;
  std::string album;
  std::string trackNumber;
  std::string trackTotal;  // the number of tracks trackNumber counts in
  std::string software;
};

// The encoding quality, from 0 (smallest file) to 10 (best sound); lossless
// FLAC has none.
inline constexpr double kLowestQuality = 0;
inline constexpr double kBestQuality = 10;
bool HasQuality(EncodedFormat format);

// The quality a listener would choose: about 105 kbit/s of mono for each
// lossy format (Vorbis 6, Opus 4, MP3 8), clear square waves without the
// whistle of low bitrates at a tenth of the size of lossless.
double DefaultQuality(EncodedFormat format);

// Why `format` cannot carry `sampleRateHz`, or nothing when it can.
std::optional<std::string> UnsupportedRate(EncodedFormat format, int sampleRateHz);

// Where the encoded bytes go (SoundEncoder.cpp).
struct EncoderOutput;
class FlacEncoder;

class SoundEncoder {
 public:
  // `fd` stays open and must be positioned at 0 when it is a regular file.
  // `name` names the output in errors. Throws RunTimeError when the encoder
  // cannot start.
  SoundEncoder(int fd, EncodedFormat format, int sampleRateHz, const SoundTags& tags, std::optional<double> quality,
               std::string name);
  ~SoundEncoder();
  SoundEncoder(const SoundEncoder&) = delete;
  SoundEncoder& operator=(const SoundEncoder&) = delete;

  // Throws RunTimeError from the failing write (61 disk full, 57 ...).
  void write(std::span<const std::int16_t> samples);
  // Completes the stream; nothing is written after.
  void finish();

  std::int64_t frames() const { return frames_; }

 private:
  [[noreturn]] void throwWriteFailure() const;

  std::unique_ptr<EncoderOutput> output_;
  EncodedFormat format_;
  void* file_ = nullptr;  // SNDFILE*, for all but FLAC
  std::unique_ptr<FlacEncoder> flac_;
  std::int64_t frames_ = 0;
  std::string name_;
  int fd_ = -1;
  bool taggable_ = false;  // tagged once complete (else on the way)
  SoundTags tags_;
};

}  // namespace melotar
