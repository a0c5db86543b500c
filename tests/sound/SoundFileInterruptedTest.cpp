#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include "common/RunTimeError.h"
#include "sound/SoundFile.h"
#include "support/TempDirectory.h"

namespace melotar {
namespace {

// A program ended by a signal never closes its WAV file; what it wrote must
// still read back whole.
TEST(SoundFileWriter, AWavFileEndedWithoutClosingReadsBackWhatWasWritten) {
  const melotar::testing::TempDirectory dir;
  const auto path = dir / "interrupted.wav";
  std::vector<std::int16_t> samples(4800);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i / 24) % 2 ? 8000 : -8000);

  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    auto* writer = new SoundFileWriter(path, 48000, SoundFileFormat::Wav);
    writer->write(std::span<const std::int16_t>(samples.data(), 2400));
    writer->write(std::span<const std::int16_t>(samples.data() + 2400, 2400));
    ::_exit(0);  // no destructor, no close: as if killed
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));

  const SoundFileContents contents = readSoundFile(path);
  EXPECT_EQ(contents.samples.size(), samples.size());
  EXPECT_EQ(contents.samples, samples);
}

// A WAV file that fills the disk (here: the file size limit, which fails
// writes as a full disk does) says so, not "device I/O error", so the
// players' recording notice names the cause.
TEST(SoundFileWriter, AFullDiskIsCalledAFullDisk) {
  const melotar::testing::TempDirectory dir;
  const auto path = dir / "full.wav";
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int number = 0;
    try {
      SoundFileWriter writer(path, 48000, SoundFileFormat::Wav);
      const std::vector<std::int16_t> block(48000, 1000);
      for (int k = 0; k < 10; ++k) writer.write(block);
    } catch (const RunTimeError& error) {
      number = error.number();
    }
    ::_exit(number == err::kDiskFull ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write did not fail as a full disk";
}

}  // namespace
}  // namespace melotar
