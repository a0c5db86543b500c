// QueuedToneOutput with its tick on another thread, as with the real
// speakers, but ticking as fast as it can instead of at 582.6 Hz: the
// program side must wait on the condition variable, never miss a wakeup, and
// share the queue with the tick without a data race.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/RunTimeError.h"
#include "sound/QueuedToneOutput.h"
#include "support/FreeRunningSpeaker.h"

namespace melotar {
namespace {

using testing::FreeRunningSpeaker;

TEST(ToneOutputThreadsTest, ForegroundNotesPlayInOrderThroughAFullQueue) {
  FreeRunningSpeaker speaker;
  std::vector<int> expected;
  {
    QueuedToneOutput out(speaker);
    out.playMusic("T255 L64 MS");
    for (int round = 0; round < 30; ++round) {
      out.playMusic("CDEFGAB");  // 14 entries per call, foreground
      for (int hz : {1047, 0, 1175, 0, 1319, 0, 1397, 0, 1568, 0, 1760, 0, 1976, 0}) expected.push_back(hz);
      EXPECT_EQ(out.pendingNotes(), 0);
    }
    out.playMusic("MB" + std::string(60, 'C'));  // background through a full queue
    for (int i = 0; i < 60; ++i) {
      expected.push_back(1047);
      expected.push_back(0);
    }
    EXPECT_TRUE(out.waitForNoPendingNotes(std::chrono::seconds(30)));
    out.playMusic("MF");
  }
  // The gap of the last note may be cut short by the destructor's silence.
  auto started = speaker.startedFrequencies();
  if (started.size() == expected.size() - 1) expected.pop_back();
  EXPECT_EQ(started, expected);
}

TEST(ToneOutputThreadsTest, TonesAndSilencingWhileTheTickRuns) {
  FreeRunningSpeaker speaker;
  QueuedToneOutput out(speaker);
  out.playMusic("MB");
  for (int round = 0; round < 200; ++round) {
    for (int i = 0; i < 10; ++i) out.playTone(100 + i, 0.1f);
    if (round % 3 == 0) {
      out.playTone(0, 0.0f);  // silence mid-run
      EXPECT_EQ(out.pendingNotes(), 0);
    }
    int pending = out.pendingNotes();
    EXPECT_GE(pending, 0);
    EXPECT_LE(pending, ToneQueue::kCapacity);
  }
  EXPECT_TRUE(out.waitForNoPendingNotes(std::chrono::seconds(30)));
  EXPECT_THROW(out.playTone(20, 1.0f), RunTimeError);
}

}  // namespace
}  // namespace melotar
