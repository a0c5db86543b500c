/*
 * Checks music strings and tones queued through QueuedToneOutput on a VirtualClockSpeaker, whose
 * time is a count of ticks, so that each wait can be expected to the tick. A call queues entries,
 * a tone and, unless legato, a silent gap after it; ticks take them in order, and the speaker
 * keeps what sounded as segments of frequency, start tick and length. Foreground calls move the
 * clock while they wait; background calls leave it to the test unless the queue is full. The later
 * tests tick a ToneQueue directly, then replay one script with several lead ticks and expect equal
 * results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/RunTimeError.h"
#include "sound/QueuedToneOutput.h"
#include "sound/VirtualClockSpeaker.h"

namespace melotar {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

class QueuedToneOutputTest : public ::testing::Test {
 protected:
  VirtualClockSpeaker speaker;
  QueuedToneOutput out{speaker};

  // The segments run from tick 0, so they include what sounded before this call, not just the
  // rest.
  std::vector<SoundSegment> playToEnd() {
    speaker.runUntilIdle();
    return speaker.segments();
  }
};

TEST_F(QueuedToneOutputTest, ForegroundReturnsWhenTheLastNoteHasOneTickLeft) {
  out.playMusic("C");
  // The tone starts on tick 0 with 262 ticks; after tick 261 one is left.
  EXPECT_EQ(speaker.elapsedTicks(), 262);
  EXPECT_EQ(out.ticksLeft(), 1);
  EXPECT_EQ(out.pendingNotes(), 0);
  EXPECT_EQ(playToEnd(), (std::vector<SoundSegment>{{1047, 0, 262}, {0, 262, 37}}));
  EXPECT_FALSE(out.playing());
}

TEST_F(QueuedToneOutputTest, ForegroundWaitsAlsoWhenTheStringQueuesNothing) {
  out.playMusic("MB C");
  EXPECT_EQ(speaker.elapsedTicks(), 0);
  out.playMusic("MF");
  EXPECT_EQ(speaker.elapsedTicks(), 262);
  out.playMusic("MF");  // nothing left waiting: returns at once
  EXPECT_EQ(speaker.elapsedTicks(), 262);
}

// Each note takes two entries, and an entry leaves the queue on the tick that starts it. D
// therefore sounds from tick 299, after 262 ticks of C and 37 of its gap.
TEST_F(QueuedToneOutputTest, BackgroundReturnsAtOnceAndPendingNotesCountsUnstartedNotes) {
  out.playMusic("MB C D E");
  EXPECT_EQ(speaker.elapsedTicks(), 0);
  EXPECT_EQ(out.pendingNotes(), 3);
  EXPECT_EQ(out.queuedEntries(), 6);
  speaker.advanceTicks(1);  // C starts; its gap is not a note
  EXPECT_EQ(out.pendingNotes(), 2);
  auto segments = playToEnd();
  ASSERT_EQ(segments.size(), 6u);
  EXPECT_EQ(segments[2], (SoundSegment{1175, 299, 262}));
  EXPECT_EQ(segments[4].frequencyHz, 1319);
}

TEST_F(QueuedToneOutputTest, ThirtyNinthEntryWaitsAndBackgroundReturnsOnceTheLastFits) {
  std::string twentyNotes = "MB";
  for (int i = 0; i < 20; ++i) twentyNotes += "C";
  out.playMusic(twentyNotes);  // 40 entries for 38 places
  // Entry 39 (the last tone) fits after tick 0 takes the first tone; entry
  // 40 (its gap) after tick 262 takes the first gap.
  EXPECT_EQ(speaker.elapsedTicks(), 263);
  // Two of the 40 entries have started, which leaves the queue full again; the notes waiting are
  // the 20 less the first.
  EXPECT_EQ(out.queuedEntries(), 38);
  EXPECT_EQ(out.pendingNotes(), 19);
  auto segments = playToEnd();
  ASSERT_EQ(segments.size(), 40u);  // the tone of the repeated command is not queued twice
  for (std::size_t i = 0; i < segments.size(); ++i) EXPECT_EQ(segments[i].frequencyHz, i % 2 == 0 ? 1047 : 0) << i;
  EXPECT_EQ(segments.back().startTick + segments.back().durationTicks, 20 * 299);
}

TEST_F(QueuedToneOutputTest, FullQueueWaitsInForegroundToo) {
  out.playMusic(std::string(20, 'C'));
  // Returns when the last tone (from tick 19 x 299) has one tick left.
  EXPECT_EQ(speaker.elapsedTicks(), 19 * 299 + 262);
  EXPECT_EQ(playToEnd().size(), 40u);
}

TEST_F(QueuedToneOutputTest, ForegroundTonesFollowOneAnother) {
  // One clock tick is 22 units, or 33 speaker ticks. The first call returns at tick 0, the second
  // at 33 when the first tone has one tick left, and the twentieth at 19 x 33 = 627 with its own
  // tone still waiting.
  for (int i = 0; i < 20; ++i) out.playTone(440, 1);
  // Foreground tones follow one another: each call waits for the one before.
  EXPECT_EQ(speaker.elapsedTicks(), 19 * 33);
  auto segments = playToEnd();
  ASSERT_EQ(segments.size(), 20u);
  for (std::size_t i = 0; i < segments.size(); ++i)
    EXPECT_EQ(segments[i], (SoundSegment{440, static_cast<std::int64_t>(i) * 33, 33}));
}

TEST_F(QueuedToneOutputTest, ToneDurationsRoundToNearestUnitTiesToEven) {
  struct Case {
    float clockTicks;
    int units;
  };
  // At 22 units to a clock tick, 0.25 gives 5.5 and goes up to 6, while 0.75 gives 16.5 and goes
  // down to 16: both ties take the even neighbour. 0.02 gives 0.44 and so no units, and the
  // longest duration is held at 65535.
  const Case cases[] = {{0.09f, 2},  {0.1f, 2},  {1.0f, 22}, {0.25f, 6},
                        {0.75f, 16}, {0.02f, 0}, {2.0f, 44}, {65535.0f, 65535}};
  for (const Case& c : cases) EXPECT_EQ(QueuedToneOutput::toneUnits(c.clockTicks), c.units) << c.clockTicks;
}

TEST_F(QueuedToneOutputTest, SilentToneOfOneTickLastsThirtyThreeTicksAndIsPending) {
  out.playMusic("MB");
  out.playTone(0, 1.0f);
  EXPECT_EQ(out.pendingNotes(), 1);
  out.playTone(175, 0.1f);
  out.playTone(40, 0.09f);
  out.playTone(500, 0.02f);  // rounds to 0 units: adds nothing
  EXPECT_EQ(out.pendingNotes(), 3);
  EXPECT_EQ(playToEnd(), (std::vector<SoundSegment>{{0, 0, 33}, {175, 33, 3}, {40, 36, 3}}));
}

TEST_F(QueuedToneOutputTest, ZeroDurationEmptiesTheQueueAndSilencesAtOnce) {
  out.playMusic("MB C D E");
  speaker.advanceTicks(10);
  EXPECT_EQ(speaker.frequencyHz(), 1047);
  // A duration of exactly zero is an order to stop, unlike a small one that rounds to 0 units and
  // leaves the queue as it was.
  out.playTone(440, 0.0f);
  EXPECT_EQ(out.pendingNotes(), 0);
  EXPECT_EQ(out.queuedEntries(), 0);
  EXPECT_EQ(out.ticksLeft(), 0);
  EXPECT_FALSE(out.playing());
  EXPECT_FALSE(speaker.running());
  EXPECT_EQ(speaker.frequencyHz(), 0);
  out.playMusic("E");  // plays again afterwards
  // Stopping does not set the clock back: E starts at tick 10, where the silence was ordered, and
  // its gap at 272.
  EXPECT_EQ(playToEnd().back(), (SoundSegment{0, 10 + 262, 37}));
  EXPECT_EQ(speaker.segments().end()[-2], (SoundSegment{1319, 10, 262}));
}

TEST_F(QueuedToneOutputTest, ForegroundToneWaitsForTheNoteBeforeButNotForItself) {
  out.playMusic("MB C MF");
  EXPECT_EQ(speaker.elapsedTicks(), 262);
  // A tone call waits for what is ahead of it and returns with its own tone still queued, while a
  // foreground string waits for its own notes as well.
  out.playTone(440, 1.0f);
  EXPECT_EQ(speaker.elapsedTicks(), 262);  // C had one tick left already
  EXPECT_EQ(out.pendingNotes(), 1);
  out.playTone(880, 1.0f);
  // 1 tick of C, 37 of its gap, then the 440 tone to its last tick.
  EXPECT_EQ(speaker.elapsedTicks(), 262 + 1 + 37 + 32);
}

TEST_F(QueuedToneOutputTest, WaitForNoPendingNotesRunsTheVirtualClockAndTimesOut) {
  out.playMusic("MB C D");
  // C has started within 10 ms, but D cannot start before tick 299, so the wait gives up. A tick
  // is about 1.7 ms, so the clock may stop slightly past the deadline.
  EXPECT_FALSE(out.waitForNoPendingNotes(milliseconds(10)));
  EXPECT_GE(out.now(), milliseconds(10));
  EXPECT_LT(out.now(), milliseconds(12));
  EXPECT_EQ(out.pendingNotes(), 1);
  EXPECT_TRUE(out.waitForNoPendingNotes(milliseconds(1000)));
  // The wait ends as soon as the last note starts, not when it has sounded.
  EXPECT_EQ(speaker.elapsedTicks(), 300);  // D started on tick 299
  EXPECT_TRUE(out.waitForNoPendingNotes(microseconds(0)));
}

TEST_F(QueuedToneOutputTest, SettingsPersistAcrossCalls) {
  out.playMusic("MB T137 L32 O2 MS");
  out.playMusic("C");
  auto settings = out.settings();
  // The second string names no settings, so its C takes all of these from the first. Its 15 and 5
  // units become 22 and 7 ticks, cut down from 22.5 and 7.5.
  EXPECT_EQ(settings, (MusicSettings{137, 32, 2, Articulation::Staccato, true}));
  // 21 units: staccato 15 + 5.
  EXPECT_EQ(playToEnd(), (std::vector<SoundSegment>{{262, 0, 22}, {0, 22, 7}}));
}

struct ToneErrorCase {
  int frequencyHz;
  float clockTicks;
};

TEST_F(QueuedToneOutputTest, ErrorsKeepWhatWasQueuedAndItStillSounds) {
  out.playMusic("MB C");
  EXPECT_EQ(out.queuedEntries(), 2);
  // A string is carried out command by command, so its D is queued before the fault is met. MB,
  // set earlier, outlasts the errors: no tick passes, and the pending count grows by one for each
  // string.
  const std::string badStrings[] = {"D X", "D L0", "D C65", "D E#", "D T300 T31", "D L123456", "D M"};
  int queuedNotes = 1;
  for (const std::string& text : badStrings) {
    try {
      out.playMusic(text);
      ADD_FAILURE() << text << " was accepted";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), 5) << text;
    }
    ++queuedNotes;  // the D before each fault stays
    EXPECT_EQ(out.pendingNotes(), queuedNotes) << text;
  }
  // These are refused before anything is queued or cleared, so the count must stand still. The
  // last has a duration of zero, yet its bad frequency is refused and the queue is not emptied.
  const ToneErrorCase badTones[] = {{1, 1.0f},    {36, 1.0f},      {-1, 1.0f}, {32768, 1.0f},
                                    {440, -0.5f}, {440, 65536.0f}, {440, NAN}, {5, 0.0f}};
  for (const ToneErrorCase& t : badTones) {
    try {
      out.playTone(t.frequencyHz, t.clockTicks);
      ADD_FAILURE() << t.frequencyHz << " Hz for " << t.clockTicks << " was accepted";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), 5);
    }
    EXPECT_EQ(out.pendingNotes(), queuedNotes);
  }
  auto segments = playToEnd();
  EXPECT_EQ(segments.size(), 2u * queuedNotes);
  EXPECT_EQ(segments[2].frequencyHz, 1175);
}

TEST_F(QueuedToneOutputTest, AFaultyStringStartsWhatItQueued) {
  out.playMusic("MB");
  EXPECT_THROW(out.playMusic("C D X"), RunTimeError);
  EXPECT_TRUE(out.playing());
  // With the tick stopped this wait would run to its deadline and fail; it succeeds because C and
  // D were set playing despite the X.
  EXPECT_TRUE(out.waitForNoPendingNotes(milliseconds(2000)));
}

TEST_F(QueuedToneOutputTest, LegatoNotesOfOnePitchAreSeparateEntries) {
  out.playMusic("MB ML L8 CC");
  EXPECT_EQ(playToEnd(), (std::vector<SoundSegment>{{1047, 0, 150}, {1047, 150, 150}}));
}

}  // namespace
}  // namespace melotar

namespace melotar {
namespace {

TEST(ToneQueueTest, QuietTicksLeaveOutTheLastTwoTicksOfAnEntry) {
  ToneQueue queue;
  queue.push(ToneEntry{true, 5, 440});
  queue.push(ToneEntry{false, 1, 0});
  // Ticks that only count down; the one leaving 1 tick and the one starting
  // the next entry are never quiet.
  const std::int64_t expectedQuiet[] = {3, 2, 1, 0, 0, 0};
  const int expectedLeft[] = {5, 4, 3, 2, 1, 1};
  // The two entries last 5 + 1 = 6 ticks. The tick that starts an entry leaves its whole length,
  // so the count runs 5, 4, 3, 2, 1 and then 1 again for the second entry; a seventh tick finds
  // the queue dry.
  for (int i = 0; i < 6; ++i) {
    TickOutcome outcome = queue.tick();
    EXPECT_EQ(outcome.quietTicksAfter, expectedQuiet[i]) << i;
    EXPECT_EQ(queue.ticksLeft(), expectedLeft[i]) << i;
    EXPECT_EQ(outcome.entryStarted, i == 0 || i == 5) << i;
  }
  EXPECT_FALSE(queue.tick().keepTicking);
}

TEST(ToneQueueTest, ViewAheadIsTheQueueAfterThatManyTicks) {
  ToneQueue queue;
  queue.push(ToneEntry{true, 4, 440});
  queue.push(ToneEntry{false, 2, 0});
  queue.push(ToneEntry{true, 0, 880});  // a zero-tick entry lasts one tick
  queue.push(ToneEntry{true, 3, 0});
  // From stopped, then from the middle of an entry.
  for (int ticksBefore : {0, 2}) {
    ToneQueue start = queue;
    for (int i = 0; i < ticksBefore; ++i) start.tick();
    // The entries last 4 + 2 + 1 + 3 = 10 ticks, so the highest values look past the end of the
    // queue.
    for (int ahead = 0; ahead <= 14; ++ahead) {
      ToneQueue ticked = start;
      std::uint64_t started = start.viewAhead(0).entriesStarted;
      for (int i = 0; i < ahead; ++i) started += ticked.tick().entryStarted ? 1 : 0;
      const ToneQueue::View view = start.viewAhead(ahead);
      SCOPED_TRACE("after " + std::to_string(ticksBefore) + " ticks, " + std::to_string(ahead) + " ahead");
      EXPECT_EQ(view.notesWaiting, ticked.notesWaiting());
      EXPECT_EQ(view.ticksLeft, ticked.ticksLeft());
      EXPECT_EQ(view.size, ticked.size());
      EXPECT_EQ(view.entriesStarted, started);
    }
  }
}

// What the program reads after each call, and what sounded.
struct ProgramSight {
  std::vector<std::vector<int>> counters;
  std::vector<SoundSegment> segments;
  bool operator==(const ProgramSight&) const = default;
};

ProgramSight PlayScript(int leadTicks) {
  VirtualClockSpeaker speaker(VirtualClockSpeaker::kDefaultSampleRate, {1, leadTicks});
  ProgramSight sight;
  {
    QueuedToneOutput out(speaker);
    auto look = [&] { sight.counters.push_back({out.pendingNotes(), out.ticksLeft(), out.queuedEntries()}); };
    out.playMusic("T200 L16 CDE");
    look();
    // Fifty notes are 100 entries for 38 places, so even this background call has to wait for
    // room.
    out.playMusic("MB" + std::string(50, 'G'));  // through a full queue
    look();
    out.waitForNoPendingNotes(std::chrono::seconds(60));
    look();
    out.playMusic("MF");
    for (int hz : {500, 0, 300}) {
      // Each of these lasts just 3 ticks, so a lead of 9 is longer than a whole entry.
      out.playTone(hz, 0.1f);
      look();
    }
    out.playMusic("p64");
    look();
    // The sound is played out before the output is destroyed, which would cut off the rest.
    speaker.runUntilIdle();
  }
  sight.segments = speaker.segments();
  return sight;
}

TEST(QueuedToneOutputLeadTest, ALeadChangesNeitherWhatTheProgramSeesNorWhatSounds) {
  const ProgramSight inStep = PlayScript(0);
  ASSERT_EQ(inStep.counters.front(), (std::vector<int>{0, 1, 1}));  // the last note has one tick left, its gap waits
  for (int lead : {1, 9, ToneQueue::kMaxLeadTicks}) {
    const ProgramSight ahead = PlayScript(lead);
    EXPECT_EQ(ahead.counters, inStep.counters) << "lead " << lead;
    EXPECT_EQ(ahead.segments, inStep.segments) << "lead " << lead;
  }
}

TEST(QueuedToneOutputLeadTest, TheEndOfTheProgramCutsTheSoundWhereItsViewStands) {
  auto playThenEnd = [](int leadTicks) {
    VirtualClockSpeaker speaker(VirtualClockSpeaker::kDefaultSampleRate, {1, leadTicks});
    {
      QueuedToneOutput out(speaker);
      // The call returns at tick 262, with the gap still queued, and the output is destroyed
      // there. A lead of 9 ticks reaches past that point into the gap, yet the sound must end at
      // 262 with no gap segment.
      out.playMusic("MF C");
    }
    return speaker.segments();
  };
  const auto inStep = playThenEnd(0);
  ASSERT_EQ(inStep, (std::vector<SoundSegment>{{1047, 0, 262}}));
  EXPECT_EQ(playThenEnd(9), inStep);
}

}  // namespace
}  // namespace melotar
