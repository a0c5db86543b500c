// notedesk's line player on a music line of a megabyte, on the real tone
// output over the virtual clock: it plays to the end, strikes the display
// for what sounds, and leaves nothing queued.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "music/LinePlayer.h"
#include "sound/QueuedToneOutput.h"
#include "sound/VirtualClockSpeaker.h"

namespace melotar::notedesk {
namespace {

class CountingStriker : public NoteStriker {
 public:
  void strike(std::string_view) override { ++strikes; }
  long strikes = 0;
};

// One symbol in 64 from the whole notation (notes, drums, rests, bytes that
// mean nothing); the others only change state or mean nothing at all.
std::string SparseNotation(std::size_t length, unsigned seed) {
  static constexpr std::string_view kAny = "abcdefgxtsiqhw3.#!+-0123456789 ABCDEFGTSIQHW;$~\x01\xff";
  static constexpr std::string_view kQuiet = " ><3.+-#!tsiqhw;$~\x01\xff";
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> any(0, kAny.size() - 1);
  std::uniform_int_distribution<std::size_t> quiet(0, kQuiet.size() - 1);
  std::string line(length, ' ');
  for (std::size_t i = 0; i < line.size(); ++i) line[i] = i % 64 == 0 ? kAny[any(random)] : kQuiet[quiet(random)];
  return line;
}

TEST(FaultsLinePlayer, OneMegabyteLinePlaysToItsEnd) {
  VirtualClockSpeaker speaker;
  QueuedToneOutput tones(speaker);
  CountingStriker striker;
  const std::string line = SparseNotation(1 << 20, 5);
  ASSERT_NO_THROW(PlayMusicLine(line, tones, striker));
  EXPECT_GT(striker.strikes, 1000);
  EXPECT_GT(speaker.elapsedTicks(), 0);
  EXPECT_LE(tones.queuedEntries(), 38);
  // Foreground play returns with the last note started; the rest drains.
  speaker.runUntilIdle();
  EXPECT_EQ(tones.pendingNotes(), 0);
}

}  // namespace
}  // namespace melotar::notedesk
