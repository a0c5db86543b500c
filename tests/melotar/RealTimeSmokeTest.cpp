// The real clocks, as a smoke test: lines played through the WAV writer in
// real time sound as the offline render, and the silent clock and the WAV
// writer keep ticking until the last line has played. RealTimePlaybackTest
// proves the same exactly on virtual time; here the clocks are real, so the
// test runs alone (label "realtime", never with the unit tests) and allows
// for a busy machine: a program woken late may cost a short dropout or a
// tick that finds the queue empty, never a missing or misplaced note.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <string_view>
#include <thread>
#include <vector>

#include "LinePlaybackCases.h"
#include "sound/QueuedToneOutput.h"
#include "sound/SilentClockSpeaker.h"
#include "sound/SoundFile.h"
#include "sound/WavFileSpeaker.h"
#include "support/TempDirectory.h"

namespace melotar {
namespace {

using playback::PlaybackCase;
using playback::SoundRun;

// Late wakes a busy machine may cost per case, each a tick that finds the
// queue empty.
constexpr int kLateWakesAllowed = 2;
// How far a run may move or stretch: two of the writer's blocks.
constexpr std::int64_t kSlackSamples = 2 * WavFileSpeaker::kBlockFrames;

// A song change with the rest between songs, and drums: the lines of both
// translators, short enough that the serial run stays short.
std::vector<PlaybackCase> SmokeCases() {
  std::vector<PlaybackCase> cases;
  for (const PlaybackCase& c : playback::Cases()) {
    const std::string_view name = c.name;
    if (name == "JukeboxRepeatAllSongChange" || name == "StudioMixedDrums") cases.push_back(c);
  }
  return cases;
}

// Joins the runs of a recording that a dropout shorter than `gapSamples`
// split, so that a late wake does not count as another note.
std::vector<SoundRun> JoinDropouts(const std::vector<SoundRun>& runs, std::int64_t gapSamples) {
  std::vector<SoundRun> joined;
  for (const SoundRun& run : runs) {
    if (!joined.empty() && run.start - (joined.back().start + joined.back().length) < gapSamples) {
      joined.back().length = run.start + run.length - joined.back().start;
      joined.back().crossings += run.crossings;
      continue;
    }
    joined.push_back(run);
  }
  return joined;
}

std::int64_t ShortestSilence(const std::vector<SoundRun>& runs) {
  std::int64_t shortest = INT64_MAX;
  for (std::size_t i = 1; i < runs.size(); ++i)
    shortest = std::min(shortest, runs[i].start - (runs[i - 1].start + runs[i - 1].length));
  return shortest;
}

// Polls `done` every few milliseconds for up to ten seconds.
bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class RealTimeSmokeTest : public ::testing::TestWithParam<PlaybackCase> {};

TEST_P(RealTimeSmokeTest, TheWavWriterInRealTimeSoundsAsTheOfflineRender) {
  const PlaybackCase& c = GetParam();
  const int rate = WavFileSpeaker::kSampleRate;
  const auto expected = playback::Runs(playback::OfflineSamples(c, rate));
  ASSERT_GE(expected.size(), 2u);

  testing::TempDirectory dir("melotar-realtime");
  const auto path = dir / "live.wav";
  {
    WavFileSpeaker speaker(path);
    {
      QueuedToneOutput tone(speaker);
      playback::Play(c, tone);
      ASSERT_TRUE(tone.waitForNoPendingNotes(std::chrono::seconds(10)));
      ASSERT_TRUE(tone.waitUntilIdle(std::chrono::seconds(10)));
      // The fade after the last entry lies in the writer's next blocks.
      const std::int64_t atEnd = speaker.framesRecorded();
      ASSERT_TRUE(eventually([&] { return speaker.framesRecorded() >= atEnd + 2 * WavFileSpeaker::kBlockFrames; }));
    }
  }
  const auto recorded = playback::Runs(readSoundFile(path).samples);
  const auto actual = JoinDropouts(recorded, ShortestSilence(expected) / 2);
  EXPECT_TRUE(playback::SameRuns(expected, actual, kSlackSamples, rate))
      << recorded.size() - actual.size() << " dropouts joined";
}

// A real-time speaker seen through: counts the ticks at which the queue ran
// dry, which inside a line means a gap the virtual clock does not have.
class DryCountingSpeaker final : public Speaker, private TickListener {
 public:
  explicit DryCountingSpeaker(Speaker& inner) : inner_(inner) {}
  void open(TickListener& listener) override {
    listener_ = &listener;
    inner_.open(*this);
  }
  void close() override { inner_.close(); }
  void start() override { inner_.start(); }
  void stop() override { inner_.stop(); }
  std::chrono::microseconds now() const override { return inner_.now(); }
  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                 const std::function<bool()>& ready, std::optional<std::chrono::microseconds> deadline) override {
    return inner_.waitUntil(lock, changed, ready, deadline);
  }
  int leadTicks() const override { return inner_.leadTicks(); }
  int dryTicks() const { return dry_.load(); }

 private:
  TickOutcome onTick() override {
    TickOutcome outcome = listener_->onTick();
    if (!outcome.keepTicking) ++dry_;
    return outcome;
  }
  Speaker& inner_;
  TickListener* listener_ = nullptr;
  std::atomic<int> dry_{0};
};

TEST_P(RealTimeSmokeTest, TheRealTimeClocksKeepTickingWhileTheLinesPlay) {
  const PlaybackCase& c = GetParam();
  testing::TempDirectory dir("melotar-realtime");
  SilentClockSpeaker silent;
  WavFileSpeaker wav(dir / "live.wav");
  for (Speaker* clock : std::initializer_list<Speaker*>{&silent, &wav}) {
    const char* name = clock == &silent ? "silent clock" : "WAV writer";
    DryCountingSpeaker speaker(*clock);
    {
      QueuedToneOutput tone(speaker);
      playback::Play(c, tone);
      ASSERT_TRUE(tone.waitForNoPendingNotes(std::chrono::seconds(10))) << name;
      ASSERT_TRUE(tone.waitUntilIdle(std::chrono::seconds(10))) << name;
    }
    // Closed with the tone output, so every tick has returned.
    EXPECT_GE(speaker.dryTicks(), 1) << name << ": the tick never stopped";
    EXPECT_LE(speaker.dryTicks(), 1 + kLateWakesAllowed)
        << name << ": the queue ran dry " << speaker.dryTicks() - 1 << " times before the end of the last line";
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, RealTimeSmokeTest, ::testing::ValuesIn(SmokeCases()), playback::CaseName);

}  // namespace
}  // namespace melotar
