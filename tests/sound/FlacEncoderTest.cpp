// FLAC through one libFLAC encoder onto a file or a pipe: the frames are
// what libFLAC makes of the whole sound however it is handed over, behind a
// header of STREAMINFO and the Vorbis comments only; libFLAC's own decoder
// reads it back with every checksum and the MD5; a failing write is told.
#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/RunTimeError.h"
#include "sound/FlacEncoder.h"

namespace melotar {
namespace {

constexpr int kRate = 48000;

// A sound whose frames differ: square waves of changing pitch and level,
// silence, and a stretch of noise that compresses badly.
std::vector<std::int16_t> VariedSound(std::size_t count) {
  std::vector<std::int16_t> samples(count);
  std::uint32_t noise = 12345;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t part = i / 3000 % 4;
    const std::size_t period = 20 + i / 7000 % 90;
    if (part == 0) {
      samples[i] = 0;
    } else if (part == 3) {
      noise = noise * 1664525u + 1013904223u;
      samples[i] = static_cast<std::int16_t>(noise >> 16);
    } else {
      samples[i] = static_cast<std::int16_t>((i / period) % 2 != 0 ? 3000 * part : -3000 * static_cast<int>(part));
    }
  }
  return samples;
}

std::string ReadAll(int fd) {
  std::string bytes;
  char block[65536];
  ssize_t got = 0;
  off_t at = 0;
  while ((got = ::pread(fd, block, sizeof block, at)) > 0) {
    bytes.append(block, static_cast<std::size_t>(got));
    at += got;
  }
  return bytes;
}

int TemporaryFile() {
  std::string name =
      (std::getenv("TMPDIR") != nullptr ? std::string(std::getenv("TMPDIR")) : "/tmp") + "/melotar-flac.XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

// `samples` through a FlacEncoder onto a temporary file, written in pieces
// of `pieceSamples`.
std::string EncodeToFile(const std::vector<std::int16_t>& samples, std::size_t pieceSamples = 1000,
                         const std::vector<std::string>& comments = {}) {
  const int fd = TemporaryFile();
  if (fd < 0) return {};
  {
    FlacEncoder encoder(fd, kRate, comments, "out");
    for (std::size_t at = 0; at < samples.size(); at += pieceSamples)
      encoder.write(std::span(samples).subspan(at, std::min(pieceSamples, samples.size() - at)));
    encoder.finish();
  }
  std::string bytes = ReadAll(fd);
  ::close(fd);
  return bytes;
}

std::string EncodeToPipe(const std::vector<std::int16_t>& samples) {
  int ends[2];
  if (::pipe(ends) != 0) return {};
  std::string stream;
  std::thread reader([&] {
    char block[4096];
    ssize_t got = 0;
    while ((got = ::read(ends[0], block, sizeof block)) > 0) stream.append(block, static_cast<std::size_t>(got));
  });
  {
    FlacEncoder encoder(ends[1], kRate, {}, "pipe");
    encoder.write(samples);
    encoder.finish();
  }
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  return stream;
}

// What a single libFLAC encoder makes of the whole sound with the same
// settings: its frames, and the STREAMINFO it ends with.
struct Reference {
  std::string frames;
  FLAC__StreamMetadata_StreamInfo info{};
};

Reference EncodeWithOneLibFlacEncoder(const std::vector<std::int16_t>& samples, unsigned blockSamples) {
  Reference reference;
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  FLAC__stream_encoder_set_channels(encoder, 1);
  FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
  FLAC__stream_encoder_set_sample_rate(encoder, kRate);
  FLAC__stream_encoder_set_compression_level(encoder, 5);
  FLAC__stream_encoder_set_blocksize(encoder, blockSamples);
  const auto onWrite = [](const FLAC__StreamEncoder*, const FLAC__byte buffer[], std::size_t bytes,
                          std::uint32_t frameSamples, std::uint32_t, void* data) {
    if (frameSamples == 0) return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    auto& reference = *static_cast<Reference*>(data);
    reference.frames.append(reinterpret_cast<const char*>(buffer), bytes);
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
  };
  const auto onMetadata = [](const FLAC__StreamEncoder*, const FLAC__StreamMetadata* metadata, void* data) {
    static_cast<Reference*>(data)->info = metadata->data.stream_info;
  };
  EXPECT_EQ(FLAC__stream_encoder_init_stream(encoder, onWrite, nullptr, nullptr, onMetadata, &reference),
            FLAC__STREAM_ENCODER_INIT_STATUS_OK);
  const std::vector<FLAC__int32> wide(samples.begin(), samples.end());
  EXPECT_TRUE(FLAC__stream_encoder_process_interleaved(encoder, wide.data(), static_cast<std::uint32_t>(wide.size())));
  EXPECT_TRUE(FLAC__stream_encoder_finish(encoder));
  FLAC__stream_encoder_delete(encoder);
  return reference;
}

// libFLAC's decoder over a whole stream, checking every CRC and the MD5.
struct Decoded {
  std::vector<std::int16_t> samples;
  // Where each frame starts: libFLAC turns a frame number into the number
  // of its first sample (frame number x block size).
  std::vector<std::uint64_t> firstSamples;
  FLAC__StreamMetadata_StreamInfo info{};
  std::vector<std::string> comments;
  int errors = 0;
  bool complete = false;  // read to the end, MD5 included
};

Decoded DecodeWithLibFlac(const std::string& stream) {
  struct Input {
    const std::string& bytes;
    std::size_t at = 0;
    Decoded decoded;
  } input{stream, 0, {}};
  const auto onRead = [](const FLAC__StreamDecoder*, FLAC__byte buffer[], std::size_t* bytes, void* data) {
    auto& in = *static_cast<Input*>(data);
    *bytes = std::min(*bytes, in.bytes.size() - in.at);
    std::memcpy(buffer, in.bytes.data() + in.at, *bytes);
    in.at += *bytes;
    return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
  };
  const auto onFrame = [](const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const buffer[],
                          void* data) {
    auto& decoded = static_cast<Input*>(data)->decoded;
    decoded.firstSamples.push_back(frame->header.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER
                                       ? frame->header.number.sample_number
                                       : UINT64_MAX);
    for (std::uint32_t i = 0; i < frame->header.blocksize; ++i)
      decoded.samples.push_back(static_cast<std::int16_t>(buffer[0][i]));
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  };
  const auto onMetadata = [](const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data) {
    auto& decoded = static_cast<Input*>(data)->decoded;
    if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO) decoded.info = metadata->data.stream_info;
    if (metadata->type == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
      const auto& comments = metadata->data.vorbis_comment;
      for (std::uint32_t i = 0; i < comments.num_comments; ++i)
        decoded.comments.emplace_back(reinterpret_cast<const char*>(comments.comments[i].entry),
                                      comments.comments[i].length);
    }
  };
  const auto onError = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
    ++static_cast<Input*>(data)->decoded.errors;
  };
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  FLAC__stream_decoder_set_md5_checking(decoder, true);
  FLAC__stream_decoder_set_metadata_respond(decoder, FLAC__METADATA_TYPE_VORBIS_COMMENT);
  EXPECT_EQ(FLAC__stream_decoder_init_stream(decoder, onRead, nullptr, nullptr, nullptr, nullptr, onFrame, onMetadata,
                                             onError, &input),
            FLAC__STREAM_DECODER_INIT_STATUS_OK);
  const bool read = FLAC__stream_decoder_process_until_end_of_stream(decoder);
  // false when the MD5 of what was decoded is not STREAMINFO's
  const bool md5Matches = FLAC__stream_decoder_finish(decoder);
  FLAC__stream_decoder_delete(decoder);
  input.decoded.complete = read && md5Matches;
  return std::move(input.decoded);
}

// Where the frames start: after "fLaC", STREAMINFO and the Vorbis comments.
std::size_t FramesStart(const std::string& stream) {
  std::size_t at = 4;
  for (;;) {
    if (stream.size() < at + 4) return stream.size();
    const auto header = static_cast<unsigned char>(stream[at]);
    const std::size_t length = static_cast<std::size_t>(static_cast<unsigned char>(stream[at + 1])) << 16 |
                               static_cast<std::size_t>(static_cast<unsigned char>(stream[at + 2])) << 8 |
                               static_cast<unsigned char>(stream[at + 3]);
    at += 4 + length;
    if ((header & 0x80) != 0) return at;
  }
}

// The metadata blocks before the frames: their types, lengths and last flags.
struct MetadataBlock {
  int type = 0;
  bool last = false;
  std::string body;
};

std::vector<MetadataBlock> MetadataBlocks(const std::string& stream) {
  std::vector<MetadataBlock> blocks;
  std::size_t at = 4;
  while (stream.size() >= at + 4) {
    const auto header = static_cast<unsigned char>(stream[at]);
    const std::size_t length = static_cast<std::size_t>(static_cast<unsigned char>(stream[at + 1])) << 16 |
                               static_cast<std::size_t>(static_cast<unsigned char>(stream[at + 2])) << 8 |
                               static_cast<unsigned char>(stream[at + 3]);
    blocks.push_back({header & 0x7F, (header & 0x80) != 0, stream.substr(at + 4, length)});
    at += 4 + length;
    if (blocks.back().last) break;
  }
  return blocks;
}

// Frame for frame what one libFLAC encoder writes over the whole sound,
// however the samples are handed over; STREAMINFO says what that encoder's
// says at its end, MD5 included.
TEST(FlacEncoder, TheFramesAndTotalsAreThoseOfOneEncoderOverTheWholeSound) {
  const std::vector<std::int16_t> sound = VariedSound(4096 * 70 + 1234);
  const Reference reference = EncodeWithOneLibFlacEncoder(sound, 4096);
  const std::string expected = EncodeToFile(sound);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected.substr(FramesStart(expected)), reference.frames);

  const Decoded decoded = DecodeWithLibFlac(expected);
  EXPECT_TRUE(decoded.complete);
  EXPECT_EQ(decoded.errors, 0);
  EXPECT_EQ(decoded.samples, sound);
  EXPECT_EQ(decoded.info.min_blocksize, reference.info.min_blocksize);
  EXPECT_EQ(decoded.info.max_blocksize, reference.info.max_blocksize);
  EXPECT_EQ(decoded.info.min_framesize, reference.info.min_framesize);
  EXPECT_EQ(decoded.info.max_framesize, reference.info.max_framesize);
  EXPECT_EQ(decoded.info.total_samples, sound.size());
  EXPECT_EQ(decoded.info.sample_rate, static_cast<unsigned>(kRate));
  EXPECT_EQ(std::memcmp(decoded.info.md5sum, reference.info.md5sum, 16), 0);

  for (const std::size_t pieceSamples : {std::size_t{1}, std::size_t{4097}, sound.size()}) {
    SCOPED_TRACE(pieceSamples);
    EXPECT_EQ(EncodeToFile(sound, pieceSamples), expected);
  }
}

// "fLaC", STREAMINFO, the Vorbis comments in their order under libFLAC's
// vendor string, then the frames: no padding, no seek table.
TEST(FlacEncoder, TheHeaderIsStreamInfoAndTheCommentsAlone) {
  const std::vector<std::string> comments = {"title=Ode to Joy", "album=Classics", "tracknumber=1", "software=Melotar"};
  const std::string stream = EncodeToFile(VariedSound(100), 1000, comments);
  ASSERT_EQ(stream.substr(0, 4), "fLaC");
  const std::vector<MetadataBlock> blocks = MetadataBlocks(stream);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].type, 0);  // STREAMINFO
  EXPECT_FALSE(blocks[0].last);
  EXPECT_EQ(blocks[0].body.size(), 34u);
  EXPECT_EQ(blocks[1].type, 4);  // VORBIS_COMMENT
  EXPECT_TRUE(blocks[1].last);
  const std::string vendor = FLAC__VENDOR_STRING;
  ASSERT_GE(blocks[1].body.size(), 4 + vendor.size());
  EXPECT_EQ(blocks[1].body.substr(4, vendor.size()), vendor);

  const Decoded decoded = DecodeWithLibFlac(stream);
  EXPECT_TRUE(decoded.complete);
  EXPECT_EQ(decoded.comments, comments);
}

// On a pipe the same frames follow a STREAMINFO that keeps its unknown
// totals, and nothing comes after the last frame.
TEST(FlacEncoder, APipeGetsTheSameFramesAndUnknownTotals) {
  const std::vector<std::int16_t> sound = VariedSound(4096 * 40 + 99);
  const std::string file = EncodeToFile(sound);
  const std::string piped = EncodeToPipe(sound);
  ASSERT_EQ(piped.size(), file.size());
  EXPECT_EQ(piped.substr(FramesStart(piped)), file.substr(FramesStart(file)));
  const Decoded decoded = DecodeWithLibFlac(piped);
  EXPECT_EQ(decoded.errors, 0);
  EXPECT_EQ(decoded.samples, sound);
  EXPECT_EQ(decoded.info.total_samples, 0u);
  EXPECT_EQ(decoded.info.min_framesize, 0u);
  EXPECT_EQ(decoded.info.max_framesize, 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoded.info.md5sum), 16), std::string(16, '\0'));
}

// A disk that is full from the start fails the header; a reader that goes
// away mid-stream fails the write that finds it gone.
TEST(FlacEncoder, AFailingWriteIsReportedWithItsNumber) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full >= 0) {
    try {
      FlacEncoder encoder(full, kRate, {}, "full");
      ADD_FAILURE() << "the header went onto a full disk";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), err::kDiskFull);
      EXPECT_EQ(e.where(), "full");
    }
    ::close(full);
  }

  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &before);
  const std::vector<std::int16_t> sound = VariedSound(4096 * 16 * 40);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::thread reader([&] {
    char block[4096];
    std::size_t got = 0;
    while (got < 100000) {
      const ssize_t n = ::read(ends[0], block, sizeof block);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ::close(ends[0]);
  });
  int number = 0;
  try {
    FlacEncoder encoder(ends[1], kRate, {}, "pipe");
    for (std::size_t at = 0; at < sound.size(); at += 10000)
      encoder.write(std::span(sound).subspan(at, std::min<std::size_t>(10000, sound.size() - at)));
    encoder.finish();
  } catch (const RunTimeError& e) {
    number = e.number();
    EXPECT_EQ(e.where(), "pipe");
  }
  reader.join();
  ::close(ends[1]);
  EXPECT_EQ(number, err::kDeviceIoError);
  ::sigaction(SIGPIPE, &before, nullptr);
}

// An encoder given up before finish() (the render failed) writes nothing
// after what it had written: no last frame, no totals.
TEST(FlacEncoder, AnUnfinishedEncoderWritesNothingMore) {
  const int fd = TemporaryFile();
  ASSERT_GE(fd, 0);
  std::string header;
  {
    FlacEncoder encoder(fd, kRate, {"title=x"}, "out");
    header = ReadAll(fd);
    encoder.write(VariedSound(1000));
  }
  EXPECT_EQ(ReadAll(fd), header);
  EXPECT_EQ(FramesStart(header), header.size());
  ::close(fd);
}

}  // namespace
}  // namespace melotar
