#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/SoundFile.h"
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

}  // namespace
}  // namespace melotar
