// The encoders' outputs: a full disk is reported as a full disk for every
// format, and what goes down a pipe ends where the last frame ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string_view>
#include <thread>
#include <vector>

#include "common/RunTimeError.h"
#include "sound/SoundEncoder.h"

// libsndfile 1.2's Vorbis writer does not free its Ogg stream when its very
// first write (the headers) fails, as it does on a full disk; the leak is
// the library's, in a path that ends the program, so LeakSanitizer is told
// to let exactly those allocations go.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:ogg_stream_init\nleak:oggpack_writeinit\nleak:vorbis_block_init\nleak:libvorbis.so\n";
}

namespace melotar {
namespace {

const EncodedFormat kFormats[] = {EncodedFormat::Flac, EncodedFormat::OggVorbis, EncodedFormat::Opus,
                                  EncodedFormat::Mp3};

// FLAC's frame CRC-16: polynomial x^16 + x^15 + x^2 + 1, from 0, high bit first.
std::uint16_t FlacCrc16(std::string_view bytes) {
  std::uint16_t crc = 0;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint16_t>(static_cast<unsigned char>(c) << 8);
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x8005 : crc << 1);
  }
  return crc;
}

// Whether `stream` ends exactly with a whole frame: the last sync code
// starts a frame whose CRC-16 is the stream's last two bytes.
bool EndsWithAFrame(const std::string& stream) {
  const std::size_t lastSync = stream.rfind("\xFF\xF8");
  if (lastSync == std::string::npos || stream.size() < lastSync + 4) return false;
  const std::string_view frame(stream.data() + lastSync, stream.size() - lastSync - 2);
  const auto stored = static_cast<std::uint16_t>(static_cast<unsigned char>(stream[stream.size() - 2]) << 8 |
                                                 static_cast<unsigned char>(stream.back()));
  return FlacCrc16(frame) == stored;
}

std::vector<std::int16_t> SquareWave(std::size_t count) {
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = (i / 55) % 2 != 0 ? 8000 : -8000;
  return samples;
}

TEST(SoundEncoder, AFullDiskIsCalledSoForEveryFormat) {
  for (const EncodedFormat format : kFormats) {
    SCOPED_TRACE(static_cast<int>(format));
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int number = 0;
    try {
      SoundEncoder encoder(fd, format, 48000, SoundTags{"Title", "Album", "1", "2", "Melotar"}, std::nullopt, "out");
      const std::vector<std::int16_t> samples = SquareWave(48000);
      for (int second = 0; second < 5; ++second) encoder.write(samples);
      encoder.finish();
    } catch (const RunTimeError& e) {
      number = e.number();
      EXPECT_EQ(e.where(), "out");
    }
    ::close(fd);
    EXPECT_EQ(number, err::kDiskFull);
  }
}

// FLAC fills in its totals at the end by going back; a pipe cannot, so the
// stream must end with its last frame (a FLAC frame ends in a CRC-16 after
// the sync code 0xFFF8 began it, never in STREAMINFO's fields).
TEST(SoundEncoder, FlacOnAPipeEndsWithItsLastFrame) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::string stream;
  std::thread reader([&] {
    char block[4096];
    ssize_t got = 0;
    while ((got = ::read(ends[0], block, sizeof block)) > 0) stream.append(block, static_cast<std::size_t>(got));
  });
  {
    SoundEncoder encoder(ends[1], EncodedFormat::Flac, 48000, SoundTags{}, std::nullopt, "pipe");
    encoder.write(SquareWave(10000));
    encoder.finish();
  }
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  ASSERT_GT(stream.size(), 42u);
  EXPECT_EQ(stream.substr(0, 4), "fLaC");
  // STREAMINFO's total samples (36 bits from byte 21) stay "unknown".
  EXPECT_EQ(static_cast<unsigned char>(stream[21]) & 0x0F, 0);
  EXPECT_EQ(stream.substr(22, 4), std::string(4, '\0'));
  // Not the totals an encoder writes when it believes it went back.
  EXPECT_TRUE(EndsWithAFrame(stream));
  EXPECT_FALSE(EndsWithAFrame(stream + std::string(27, '\x01')));
}

}  // namespace
}  // namespace melotar
