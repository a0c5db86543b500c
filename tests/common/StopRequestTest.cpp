// A stop noted while the program waits on a real-time speaker ends the wait
// through the program's stop action, however long the sound still lasts.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "common/StopRequest.h"
#include "sound/QueuedToneOutput.h"
#include "sound/SilentClockSpeaker.h"

namespace melotar {
namespace {

// Carries the signal number out of the interrupted wait. It has no std::exception base, so only a
// handler for this type or a catch-all takes it.
struct EndedByStop {
  int signalNumber;
};

// Throwing unwinds out of the blocked call on the waiting thread, which lets a test observe the
// stop without ending the process.
[[noreturn]] void throwEndedByStop(int signalNumber) { throw EndedByStop{signalNumber}; }

// The noted stop and the action outlive a single test, so both are reset afterwards and a stop is
// also cleared beforehand.
class StopRequestTest : public ::testing::Test {
 protected:
  void SetUp() override { clearStopRequest(); }
  void TearDown() override {
    setStopAction(nullptr);
    clearStopRequest();
  }
};

TEST_F(StopRequestTest, EveryLongWaitOfTheToneOutputEndsThroughTheStopAction) {
  // Tempo 32: a whole note lasts 7.5 s, far longer than the stop takes.
  const struct {
    const char* name;
    std::function<void(ToneOutput&)> wait;
  } cases[] = {
      {"foreground: the second note waits for the first", [](ToneOutput& t) { t.playMusic("MF T32 L1 C C"); }},
      {"background: a full queue waits for room",
       [](ToneOutput& t) { t.playMusic("MB T32 L1 CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC"); }},
      {"foreground tone after a long note",
       [](ToneOutput& t) {
         t.playMusic("MF T32 L1 C");
         t.playTone(440, 10);
       }},
      {"waiting for no pending notes",
       [](ToneOutput& t) {
         t.playMusic("MB T32 L1 C C");
         t.waitForNoPendingNotes(std::chrono::seconds(60));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left SIGTERM noted, which would otherwise end this wait before its own
    // signaller runs.
    clearStopRequest();
    setStopAction(throwEndedByStop);
    SilentClockSpeaker speaker;
    QueuedToneOutput tone(speaker);
    // The 50 ms delay gives the main thread time to enter the wait, so the stop arrives while it
    // is blocked.
    std::thread signaller([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      noteStopRequest(SIGTERM);
    });
    // Stays 0 if the wait returns normally, which then fails the comparison with SIGTERM.
    int endedBy = 0;
    try {
      c.wait(tone);
    } catch (const EndedByStop& stop) {
      endedBy = stop.signalNumber;
    }
    signaller.join();
    EXPECT_EQ(endedBy, SIGTERM);
    EXPECT_GT(tone.ticksLeft(), 0) << "the wait ran to the end of the sound";
  }
}

TEST_F(StopRequestTest, WithoutAnActionANotedStopLeavesTheWaitAsItWas) {
  SilentClockSpeaker speaker;
  QueuedToneOutput tone(speaker);
  noteStopRequest(SIGINT);
  tone.playMusic("MB T255 L64 C");
  // A 64th note at tempo 255 lasts about 15 ms (240 / 255 / 64 s), so the queue empties long
  // before the 5 s limit although a stop is already noted.
  EXPECT_TRUE(tone.waitForNoPendingNotes(std::chrono::seconds(5)));
  tone.playMusic("MB T32 L1 C C");
  // Two whole notes need 15 s, so the 60 ms limit runs out first. The stop is still noted
  // afterwards, as waiting does not consume it.
  EXPECT_FALSE(tone.waitForNoPendingNotes(std::chrono::milliseconds(60)));
  EXPECT_EQ(stopRequested(), SIGINT);
}

}  // namespace
}  // namespace melotar
