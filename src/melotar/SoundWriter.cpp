/*
 * Writes mono 16-bit sound to an open descriptor as WAV or FLAC, and picks the output type from an
 * option or a file name. A writer takes its header or encoder setup at construction, then blocks
 * through write(), then one finish(). For WAV, finish() replaces the first header with one holding
 * the sizes counted meanwhile; for FLAC it closes the encoder and reports failure. No write() may
 * follow finish() on a FLAC writer, whose handle is gone by then.
 */
#include "melotar/SoundWriter.h"

#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "common/AsciiText.h"
#include "common/RunTimeError.h"
#include "platform/WriteAll.h"

namespace melotar::cli {
namespace {

constexpr std::uint32_t kUnknownSize = 0xFFFFFFFFu;
constexpr std::uint16_t kBytesPerSample = 2;

class HeaderBytes {
 public:
  explicit HeaderBytes(std::array<char, kWavHeaderBytes>& bytes) : bytes_(bytes) {}
  // Takes four letters plus the terminating zero, which is not written.
  void tag(const char (&text)[5]) { put(text, 4); }
  void u16(std::uint16_t value) { little(value, 2); }
  void u32(std::uint32_t value) { little(value, 4); }
  void u64(std::uint64_t value) { little(value, 8); }
  std::size_t at() const { return at_; }

 private:
  void put(const char* text, std::size_t count) {
    std::memcpy(bytes_.data() + at_, text, count);
    at_ += count;
  }
  void little(std::uint64_t value, int count) {
    // Lowest byte first, whatever the machine's byte order: 44100 (0xAC44) is stored as 44 AC.
    for (int i = 0; i < count; ++i) bytes_[at_++] = static_cast<char>(value >> (8 * i) & 0xFF);
  }
  std::array<char, kWavHeaderBytes>& bytes_;
  std::size_t at_ = 0;
};

class WavWriter : public SoundWriter {
 public:
  WavWriter(int fd, int sampleRate, std::string name) : fd_(fd), sampleRate_(sampleRate), name_(std::move(name)) {
    // A pipe fails this seek. Its header cannot be corrected later, so it gets the unknown-size
    // marks from the start, while a seekable file begins with sizes for zero data.
    seekable_ = ::lseek(fd_, 0, SEEK_CUR) >= 0;
    const auto header = WavHeader(seekable_ ? std::optional<std::uint64_t>(0) : std::nullopt, sampleRate_);
    writeAll(fd_, std::string_view(header.data(), header.size()), name_);
  }
  void write(std::span<const std::int16_t> samples) override {
    bytes_.resize(samples.size() * kBytesPerSample);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // The unsigned form makes the shifts plain for negative samples: -2 becomes 0xFFFE, stored
      // as FE FF.
      const auto value = static_cast<std::uint16_t>(samples[i]);
      bytes_[2 * i] = static_cast<char>(value & 0xFF);
      bytes_[2 * i + 1] = static_cast<char>(value >> 8);
    }
    writeAll(fd_, std::string_view(bytes_.data(), bytes_.size()), name_);
    frames_ += static_cast<std::int64_t>(samples.size());
  }
  void finish() override {
    if (!seekable_) return;
    // Both headers have the same length, so this one covers the first exactly and leaves the
    // samples untouched.
    const auto header = WavHeader(static_cast<std::uint64_t>(frames_) * kBytesPerSample, sampleRate_);
    if (::pwrite(fd_, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
      throwFromErrno(errno, name_);
  }

 private:
  int fd_;
  int sampleRate_;
  std::string name_;
  bool seekable_ = false;
  std::vector<char> bytes_;
};

class FlacWriter : public SoundWriter {
 public:
  FlacWriter(int fd, int sampleRate, std::string name) : name_(std::move(name)) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    // SF_FALSE leaves the descriptor open after sf_close, so closing it remains the caller's task.
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) throw RunTimeError(err::kPathFileAccessError, name_);
  }
  ~FlacWriter() override {
    // Reached with an open handle only when finish() was not called; the result is dropped because
    // a destructor must not throw.
    if (file_ != nullptr) sf_close(file_);
  }
  void write(std::span<const std::int16_t> samples) override {
    const auto count = static_cast<sf_count_t>(samples.size());
    if (sf_write_short(file_, samples.data(), count) != count) throw RunTimeError(err::kDeviceIoError, name_);
    frames_ += count;
  }
  void finish() override {
    SNDFILE* file = file_;
    // Cleared before closing, so that the destructor does not close the handle a second time when
    // the throw below is taken.
    file_ = nullptr;
    if (sf_close(file) != 0) throw RunTimeError(err::kDeviceIoError, name_);
  }

 private:
  std::string name_;
  SNDFILE* file_ = nullptr;
};

}  // namespace

OutputType OutputTypeFor(const std::filesystem::path& output, std::string_view typeOption) {
  // The option wins over the name: "song.wav" with option "flac" gives Flac. The dot put before
  // the option lets both sources share the comparisons below, and lower-casing makes "song.WAV"
  // match too.
  const std::string type =
      asciiLowerCase(typeOption.empty() ? output.extension().string() : "." + std::string(typeOption));
  if (type == ".wav") return OutputType::Wav;
  if (type == ".flac") return OutputType::Flac;
  if (type == ".mid" || type == ".midi") return OutputType::Midi;
  if (!typeOption.empty()) throw std::invalid_argument(std::string(typeOption) + ": unknown type (wav, flac or mid)");
  if (output == "-") throw std::invalid_argument("-: standard output needs a type (-t wav, flac or mid)");
  throw std::invalid_argument(output.string() +
                              ": unknown sound format (the name must end in .wav, .flac or .mid, or give -t)");
}

std::array<char, kWavHeaderBytes> WavHeader(std::optional<std::uint64_t> dataBytes, int sampleRate) {
  std::array<char, kWavHeaderBytes> bytes{};
  HeaderBytes header(bytes);
  const bool rf64 = dataBytes && *dataBytes > kMostRiffDataBytes;
  // The RIFF size leaves out the tag and the size field themselves, 8 bytes. The fields below fill
  // 80 bytes, so 2000 data bytes give 2072.
  const std::uint64_t riffBytes = dataBytes ? *dataBytes + kWavHeaderBytes - 8 : 0;
  const auto riffSize = [&](std::uint64_t value) {
    // In RF64 the 32-bit fields hold only this mark and the real sizes stand in the ds64 chunk;
    // with no known size, the mark is all there is.
    return !dataBytes || rf64 ? kUnknownSize : static_cast<std::uint32_t>(value);
  };
  header.tag(rf64 ? "RF64" : "RIFF");
  header.u32(riffSize(riffBytes));
  header.tag("WAVE");
  // The chunk RF64 needs for its 64-bit sizes; a RIFF file keeps it as JUNK.
  header.tag(rf64 ? "ds64" : "JUNK");
  // Three 64-bit fields and one 32-bit field, 3 * 8 + 4 bytes. They are written in either form, so
  // the samples start at the same offset even when the file outgrows plain RIFF.
  header.u32(28);
  header.u64(rf64 ? riffBytes : 0);
  header.u64(rf64 ? *dataBytes : 0);
  // The sample count, which for mono is the data bytes halved.
  header.u64(rf64 ? *dataBytes / kBytesPerSample : 0);
  header.u32(0);
  header.tag("fmt ");
  header.u32(16);
  header.u16(1);  // PCM
  header.u16(1);  // mono
  header.u32(static_cast<std::uint32_t>(sampleRate));
  header.u32(static_cast<std::uint32_t>(sampleRate) * kBytesPerSample);
  header.u16(kBytesPerSample);
  header.u16(16);
  header.tag("data");
  header.u32(riffSize(dataBytes.value_or(0)));
  return bytes;
}

std::unique_ptr<SoundWriter> MakeSoundWriter(OutputType type, int fd, int sampleRate, std::string name) {
  if (type == OutputType::Flac) return std::make_unique<FlacWriter>(fd, sampleRate, std::move(name));
  // Every type but Flac ends up here, Midi included.
  return std::make_unique<WavWriter>(fd, sampleRate, std::move(name));
}

}  // namespace melotar::cli
