/*
 * Writes mono samples to a descriptor as WAV or through an encoder, and maps names to output
 * types. MakeSoundWriter picks the writer; the caller then calls write() as often as needed and
 * finish() once at the end. The WAV writer puts out a header first and, where it can seek,
 * overwrites it in finish(). That works because WavHeader gives the same length for the same tags,
 * whatever the data size.
 */
#include "melotar/render/SoundWriter.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "common/AsciiText.h"
#include "common/RunTimeError.h"
#include "platform/WriteAll.h"

namespace melotar {
namespace {

// Fills a 32-bit size field that holds no real size: when the length is unknown, and in RF64,
// whose true sizes stand in the ds64 chunk.
constexpr std::uint32_t kUnknownSize = 0xFFFFFFFFu;
constexpr std::uint16_t kBytesPerSample = 2;

// Appends fields to a string it only refers to, so that string must outlive it.
class HeaderBytes {
 public:
  explicit HeaderBytes(std::string& bytes) : bytes_(bytes) {}
  // The array type admits just four letters and their NUL, and the NUL is left out.
  void tag(const char (&text)[5]) { bytes_.append(text, 4); }
  void u16(std::uint16_t value) { little(value, 2); }
  void u32(std::uint32_t value) { little(value, 4); }
  void u64(std::uint64_t value) { little(value, 8); }

 private:
  void little(std::uint64_t value, int count) {
    // Shifting makes the result independent of the machine's byte order: u16(0x1234) appends 34
    // then 12.
    for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
  }
  std::string& bytes_;
};

// A LIST INFO chunk: title, album (the product), track number and software,
// each text ending in NUL and padded to an even size. Empty without tags.
std::string InfoChunk(const SoundTags& tags) {
  std::string fields;
  HeaderBytes out(fields);
  struct Entry {
    const char* id;
    const std::string& text;
  };
  const Entry entries[] = {
      {"INAM", tags.title}, {"IPRD", tags.album}, {"ITRK", tags.trackNumber}, {"ISFT", tags.software}};
  for (const auto& [id, text] : entries) {
    if (text.empty()) continue;
    fields.append(id, 4);
    // The size counts the NUL but not the padding: "abcd" is given as 5 and takes six bytes. The
    // padding keeps each entry starting on an even offset.
    out.u32(static_cast<std::uint32_t>(text.size() + 1));
    fields += text;
    fields.push_back('\0');
    if (fields.size() % 2 != 0) fields.push_back('\0');
  }
  if (fields.empty()) return {};
  std::string chunk;
  HeaderBytes header(chunk);
  header.tag("LIST");
  // The extra 4 is the INFO tag; the LIST tag and this size field are not counted.
  header.u32(static_cast<std::uint32_t>(fields.size() + 4));
  header.tag("INFO");
  return chunk + fields;
}

class WavWriter : public SoundWriter {
 public:
  WavWriter(int fd, int sampleRate, SoundTags tags, std::string name)
      : fd_(fd), sampleRate_(sampleRate), tags_(std::move(tags)), name_(std::move(name)) {
    seekable_ = IsSeekable(fd_);
    // A seekable output starts with a data size of 0, which stays in the header if finish() is
    // never reached.
    const std::string header =
        WavHeader(seekable_ ? std::optional<std::uint64_t>(0) : std::nullopt, sampleRate_, tags_);
    writeAll(fd_, header, name_);
  }
  void write(std::span<const std::int16_t> samples) override {
    writeAll(fd_, bytesOf(samples), name_);
    // Counted after the write, so one that throws adds nothing; finish() works out the data size
    // from this number.
    frames_ += static_cast<std::int64_t>(samples.size());
  }
  void finish() override {
    if (!seekable_) return;
    const std::string header = WavHeader(static_cast<std::uint64_t>(frames_) * kBytesPerSample, sampleRate_, tags_);
    // Replaces exactly the bytes the constructor wrote, provided the descriptor then stood at the
    // start of the file.
    writeAllAt(fd_, 0, header, name_);
  }

 private:
  // The samples as WAV's little-endian bytes: those in memory where the
  // machine is little-endian, else made in `scratch`.
  static std::string_view bytesOf(std::span<const std::int16_t> samples, std::vector<char>& scratch) {
    if constexpr (std::endian::native == std::endian::little) {
      // No copy is made here: the view is of the caller's samples and lasts only as long as they
      // do.
      return {reinterpret_cast<const char*>(samples.data()), samples.size_bytes()};
    }
    scratch.resize(samples.size() * kBytesPerSample);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // Unsigned, so that the shift below yields the plain high byte: -2 becomes 0xFFFE and is
      // stored as FE FF.
      const auto value = static_cast<std::uint16_t>(samples[i]);
      scratch[2 * i] = static_cast<char>(value & 0xFF);
      scratch[2 * i + 1] = static_cast<char>(value >> 8);
    }
    return {scratch.data(), scratch.size()};
  }
  std::string_view bytesOf(std::span<const std::int16_t> samples) { return bytesOf(samples, bytes_); }

  int fd_;
  int sampleRate_;
  SoundTags tags_;
  std::string name_;
  bool seekable_ = false;
  std::vector<char> bytes_;
};

class EncodedWriter : public SoundWriter {
 public:
  EncodedWriter(int fd, EncodedFormat format, const SoundWriterSettings& settings, std::string name)
      : encoder_(fd, format, settings.sampleRate, settings.tags, settings.quality, std::move(name)) {}
  void write(std::span<const std::int16_t> samples) override {
    encoder_.write(samples);
    // frames() reads the base class's field, so the encoder's count is copied there after each
    // write.
    frames_ = encoder_.frames();
  }
  void finish() override { encoder_.finish(); }

 private:
  SoundEncoder encoder_;
};

struct TypeName {
  OutputType type;
  std::string_view extension;
};
// ExtensionOf takes the first match, so ".mid" must stand before ".midi" to remain the usual
// extension for Midi.
constexpr TypeName kTypeNames[] = {{OutputType::Wav, ".wav"},   {OutputType::Flac, ".flac"}, {OutputType::Ogg, ".ogg"},
                                   {OutputType::Opus, ".opus"}, {OutputType::Mp3, ".mp3"},   {OutputType::Midi, ".mid"},
                                   {OutputType::Midi, ".midi"}};

}  // namespace

OutputType OutputTypeFor(const std::filesystem::path& output, std::string_view typeOption) {
  // The option wins over the name: "song.mp3" with the option "WAV" is looked up as ".wav".
  const std::string type =
      asciiLowerCase(typeOption.empty() ? output.extension().string() : "." + std::string(typeOption));
  for (const TypeName& name : kTypeNames) {
    if (type == name.extension) return name.type;
  }
  if (!typeOption.empty())
    throw std::invalid_argument(std::string(typeOption) + ": unknown type (wav, flac, ogg, opus, mp3 or mid)");
  // The name "-" has no extension, so without an option it matches nothing above and gets its own
  // message.
  if (output == "-")
    throw std::invalid_argument("-: standard output needs a type (-t wav, flac, ogg, opus, mp3 or mid)");
  throw std::invalid_argument(output.string() +
                              ": unknown sound format (the name must end in .wav, .flac, .ogg, .opus, .mp3 or .mid, "
                              "or give -t)");
}

std::string ExtensionOf(OutputType type) {
  for (const TypeName& name : kTypeNames) {
    if (name.type == type) return std::string(name.extension);
  }
  return {};
}

std::optional<EncodedFormat> EncodedFormatOf(OutputType type) {
  // With no default case, a compiler can warn when a new type is not handled here.
  switch (type) {
    case OutputType::Flac: return EncodedFormat::Flac;
    case OutputType::Ogg: return EncodedFormat::OggVorbis;
    case OutputType::Opus: return EncodedFormat::Opus;
    case OutputType::Mp3: return EncodedFormat::Mp3;
    case OutputType::Wav:
    case OutputType::Midi: break;
  }
  return std::nullopt;
}

std::string WavHeader(std::optional<std::uint64_t> dataBytes, int sampleRate, const SoundTags& tags) {
  const std::string info = InfoChunk(tags);
  std::string bytes;
  HeaderBytes header(bytes);
  // The tags take their share of the 32-bit limit. Without tags, 4294967222 data bytes still fit,
  // giving a RIFF size of 4294967294, and 4294967224 need RF64.
  const bool rf64 = dataBytes && *dataBytes > kMostRiffDataBytes - info.size();
  // The 8 bytes taken off are the leading tag and its size field, which the RIFF size leaves out:
  // 1000 data bytes without tags give 1072.
  const std::uint64_t riffBytes = dataBytes ? *dataBytes + kWavHeaderBytes + info.size() - 8 : 0;
  const auto riffSize = [&](std::uint64_t value) {
    return !dataBytes || rf64 ? kUnknownSize : static_cast<std::uint32_t>(value);
  };
  header.tag(rf64 ? "RF64" : "RIFF");
  header.u32(riffSize(riffBytes));
  header.tag("WAVE");
  // The chunk RF64 needs for its 64-bit sizes; a RIFF file keeps it as JUNK.
  header.tag(rf64 ? "ds64" : "JUNK");
  // Three 64-bit fields and one 32-bit field make 28 bytes. They are written in both forms, so a
  // header can change from RIFF to RF64 without moving the samples.
  header.u32(28);
  header.u64(rf64 ? riffBytes : 0);
  header.u64(rf64 ? *dataBytes : 0);
  header.u64(rf64 ? *dataBytes / kBytesPerSample : 0);
  header.u32(0);
  header.tag("fmt ");
  header.u32(16);
  header.u16(1);  // PCM
  header.u16(1);  // mono
  header.u32(static_cast<std::uint32_t>(sampleRate));
  // Bytes a second, followed by bytes a frame and bits a sample: a rate of 48000 gives 96000, 2
  // and 16.
  header.u32(static_cast<std::uint32_t>(sampleRate) * kBytesPerSample);
  header.u16(kBytesPerSample);
  header.u16(16);
  bytes += info;
  header.tag("data");
  header.u32(riffSize(dataBytes.value_or(0)));
  return bytes;
}

std::unique_ptr<SoundWriter> MakeSoundWriter(OutputType type, int fd, const SoundWriterSettings& settings,
                                             std::string name) {
  if (const std::optional<EncodedFormat> format = EncodedFormatOf(type))
    return std::make_unique<EncodedWriter>(fd, *format, settings, std::move(name));
  // Every type without an encoder format gets here, Midi included, so callers must keep Midi out.
  return std::make_unique<WavWriter>(fd, settings.sampleRate, settings.tags, std::move(name));
}

}  // namespace melotar
