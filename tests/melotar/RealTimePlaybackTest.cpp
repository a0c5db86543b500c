// Real-time playback must be, note for note, what the virtual clock renders.
// Proven on virtual time, so that no test waits on the real clock: a virtual
// clock that renders blocks of ticks ahead of the program, and a speaker that
// renders blocks of samples as the sound device and the WAV writer do, with
// their renderer and tick gate, whose sound is compared with the offline
// render run by run of sound (start, length, pitch). RealTimeSmokeTest plays
// the same lines through the real clocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinePlaybackCases.h"
#include "sound/QueuedToneOutput.h"
#include "sound/RealTimeSpeaker.h"
#include "sound/VirtualClockSpeaker.h"
#include "sound/WavFileSpeaker.h"
#include "support/BlockRenderingSpeaker.h"

namespace melotar {
namespace {

using playback::Cases;
using playback::PlaybackCase;
using testing::BlockRenderingSpeaker;

// The segments, with their start counted from the first one's.
std::vector<SoundSegment> Rendered(const PlaybackCase& c, VirtualBlocks blocks) {
  VirtualClockSpeaker speaker(VirtualClockSpeaker::kDefaultSampleRate, blocks);
  {
    QueuedToneOutput tone(speaker);
    playback::Play(c, tone);
    speaker.runUntilIdle();
  }
  std::vector<SoundSegment> segments = speaker.segments();
  for (SoundSegment& segment : segments) segment.startTick -= speaker.segments().front().startTick;
  return segments;
}

std::string Describe(const std::vector<SoundSegment>& expected, const std::vector<SoundSegment>& actual) {
  std::size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  auto text = [](const std::vector<SoundSegment>& list, std::size_t at) {
    if (at >= list.size()) return std::string("(none)");
    const SoundSegment& s = list[at];
    return std::to_string(s.frequencyHz) + " Hz at tick " + std::to_string(s.startTick) + " for " +
           std::to_string(s.durationTicks);
  };
  return "first difference at segment " + std::to_string(i) + ": expected " + text(expected, i) + ", got " +
         text(actual, i);
}

// What the block-rendering speaker played, the lines queued as the program
// queues them and the speaker run until its tick stops.
struct BlockPlayback {
  std::vector<std::int16_t> samples;
  int dryTicks = 0;
};

BlockPlayback PlayedInBlocks(const PlaybackCase& c, int leadTicks) {
  BlockRenderingSpeaker speaker(leadTicks);
  {
    QueuedToneOutput tone(speaker);
    playback::Play(c, tone);
    EXPECT_TRUE(tone.waitForNoPendingNotes(std::chrono::seconds(10)));
    EXPECT_TRUE(tone.waitUntilIdle(std::chrono::seconds(10)));
  }
  speaker.runUntilIdle();
  return {speaker.samples(), speaker.dryTicks()};
}

class RealTimePlaybackTest : public ::testing::TestWithParam<PlaybackCase> {};

TEST_P(RealTimePlaybackTest, ADeviceRenderingBlocksAheadSoundsAsTheVirtualClock) {
  const PlaybackCase& c = GetParam();
  const int blockTicks =
      leadTicksForBlock(WavFileSpeaker::kBlockFrames, WavFileSpeaker::kSampleRate) - kWakeMarginTicks;
  const auto offline = Rendered(c, {});
  const auto device =
      Rendered(c, {blockTicks, leadTicksForBlock(WavFileSpeaker::kBlockFrames, WavFileSpeaker::kSampleRate)});
  EXPECT_EQ(device, offline) << Describe(offline, device);
  // Without the lead the same device plays an empty queue after each release.
  const auto withoutLead = Rendered(c, {blockTicks, 0});
  EXPECT_NE(withoutLead, offline) << "the block model no longer shows the fault it guards against";
}

TEST_P(RealTimePlaybackTest, SamplesRenderedInDeviceBlocksSoundAsTheOfflineRender) {
  const PlaybackCase& c = GetParam();
  const int rate = BlockRenderingSpeaker::kSampleRate;
  const auto expected = playback::Runs(playback::OfflineSamples(c, rate));
  const BlockPlayback played = PlayedInBlocks(c, BlockRenderingSpeaker::deviceLeadTicks());
  const std::int64_t samplesPerTick = samplesForTicks(1, rate) + 1;
  EXPECT_TRUE(playback::SameRuns(expected, playback::Runs(played.samples), samplesPerTick, rate));
}

TEST_P(RealTimePlaybackTest, ADeviceRenderingBlocksNeverRunsDryWhileTheLinesPlay) {
  const PlaybackCase& c = GetParam();
  EXPECT_EQ(PlayedInBlocks(c, BlockRenderingSpeaker::deviceLeadTicks()).dryTicks, 1)
      << "the queue ran dry before the end of the last line";
}

INSTANTIATE_TEST_SUITE_P(Lines, RealTimePlaybackTest, ::testing::ValuesIn(Cases()), playback::CaseName);

// Without the lead, a device that renders blocks ahead plays an empty queue
// between lines: the block-rendering speaker shows the fault the lead
// guards against, in gaps of sound and in ticks that ran dry.
TEST(BlockRenderingSpeakerTest, WithoutTheLeadTheQueueRunsDryBetweenLines) {
  const int rate = BlockRenderingSpeaker::kSampleRate;
  const std::int64_t samplesPerTick = samplesForTicks(1, rate) + 1;
  for (const PlaybackCase& c : Cases()) {
    if (c.lines.size() < 2) continue;
    const BlockPlayback played = PlayedInBlocks(c, 0);
    EXPECT_GT(played.dryTicks, 1) << c.name;
    EXPECT_FALSE(playback::SameRuns(playback::Runs(playback::OfflineSamples(c, rate)), playback::Runs(played.samples),
                                    samplesPerTick, rate))
        << c.name;
  }
}

}  // namespace
}  // namespace melotar
