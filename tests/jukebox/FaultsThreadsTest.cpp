// The jukebox line loop on the real tone output whose tick runs on its own
// thread, as with the real speakers, but as fast as it can: the program side
// (appending, counting, waiting with meter redraws) and the tick side share
// the queue. Under ThreadSanitizer this shows the pass loop free of races.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "JukeboxFixture.h"
#include "sound/QueuedToneOutput.h"
#include "support/FreeRunningSpeaker.h"
#include "terminal/Keys.h"

namespace melotar {
namespace {

using testing::Collection;
using testing::CurrentTempDirectory;
using testing::FreeRunningSpeaker;
using testing::Song;

TEST(FaultsThreads, PassLoopOnAToneOutputTickingOnItsOwnThread) {
  CurrentTempDirectory dir;
  testing::writeFile("songs.tun",
                     Collection({Song{{"tcdefgab", "x1x2x3x4", "i.c#d!e3fga"}}, Song{{"q+c-d>e<f", "hc9w0"}},
                                 Song{std::vector<std::string>(20, "scdefgfedc")}}));
  FreeRunningSpeaker speaker;
  TextScreen screen;
  MemoryTerminal terminal;
  QueuedToneOutput tones(speaker);
  JukeboxIo io{screen, terminal, tones};
  JukeboxState state;
  state.startDirectory = dir.path().string();
  ASSERT_EQ(LoadCollectionForPlayback(state, io, "songs.tun"), StartUpOutcome::Ready);
  LineLoop loop(state, io);

  const auto passes = [&](std::int64_t count) { return loop.Run(count); };
  ASSERT_EQ(passes(30), LoopExit::PassLimit);
  // Keys that change songs, modes and meter styles between runs of passes.
  for (std::string_view key :
       {keys::kRight, std::string_view("v"), std::string_view("a"), std::string_view("p"), keys::kDown,
        std::string_view("r"), std::string_view("<"), std::string_view("s"), std::string_view("p"), keys::kLeft}) {
    terminal.pushKey(key);
    ASSERT_EQ(passes(40), LoopExit::PassLimit) << key;
  }
  terminal.pushKey(keys::kEsc);
  EXPECT_EQ(passes(10), LoopExit::Quit);
  EXPECT_GE(loop.passCount(), 400);
  EXPECT_GT(speaker.ticks(), 0);
  EXPECT_TRUE(tones.waitForNoPendingNotes(std::chrono::seconds(10)));
  EXPECT_EQ(tones.pendingNotes(), 0);
}

}  // namespace
}  // namespace melotar
