// Real-time playback must be, note for note, what the virtual clock renders.
// Two witnesses: a virtual clock that renders blocks of ticks ahead of the
// program as a sound device does (exact, no real time), and the WAV writer
// playing in real time, whose file is compared with the offline render run
// by run of sound (start, length, pitch).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "common/QueuedToneOutput.h"
#include "melotar/SongPlayback.h"
#include "music/Drums.h"
#include "music/SongNavigation.h"
#include "platform/RealTimeSpeaker.h"
#include "platform/SilentClockSpeaker.h"
#include "platform/SoundFile.h"
#include "platform/VirtualClockSpeaker.h"
#include "platform/WavFileSpeaker.h"
#include "support/TempDirectory.h"

namespace melotar::cli {
namespace {

struct PlaybackCase {
  const char* name;
  Translator translator;
  std::vector<std::string> lines;
  bool songChange = false;  // jukebox: the lines are two songs, with the rest between songs after the first
};

void PrintTo(const PlaybackCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> repeated(const std::string& line, int times) { return std::vector<std::string>(times, line); }

const std::vector<PlaybackCase>& Cases() {
  static const std::vector<PlaybackCase> cases = {
      {"StudioDrumsInARow", Translator::Studio, {"44444444"}},
      {"StudioMixedDrums", Translator::Studio, {"0124", "0124"}},
      {"StudioSharps", Translator::Studio, {"c#c#c#c#c#c#c#c#c#c#c#c#"}},
      {"StudioCityDrumSong", Translator::Studio, {"s22229", "s44449", "s22229", "s44449", "s22229", "s44449"}},
      {"JukeboxLinesEndingInARest", Translator::Jukebox, repeated("tcdefgabx", 6)},
      {"JukeboxRepeatAllSongChange", Translator::Jukebox, {"tcdeg", "tgabx", "t+c-bag"}, true},
  };
  return cases;
}

void Play(const PlaybackCase& c, ToneOutput& tone) {
  CollectionPlayState state;
  LoadDrumTable(state.drumTable);
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    if (c.translator == Translator::Studio) {
      PlayLineAsStudio(tone, c.lines[i]);
      continue;
    }
    // As the line loop does at a song end in Repeat All: the rest between
    // songs in background mode, then the next song's first line.
    if (c.songChange && i == 2) tone.playMusic(kSongGapRest);
    PlayLineAsJukebox(state, tone, c.lines[i]);
  }
}

// The segments, with their start counted from the first one's.
std::vector<SoundSegment> Rendered(const PlaybackCase& c, VirtualBlocks blocks) {
  VirtualClockSpeaker speaker(VirtualClockSpeaker::kDefaultSampleRate, blocks);
  {
    QueuedToneOutput tone(speaker);
    Play(c, tone);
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

// --- through the WAV writer, in real time ------------------------------------

// A stretch of sound between silences, in samples; crossings count the
// sign changes inside it, which stand for its pitch.
struct SoundRun {
  std::int64_t start = 0;
  std::int64_t length = 0;
  std::int64_t crossings = 0;
};

// Silence is a stretch of at least kQuietSamples samples no louder than
// kQuietLevel (the speaker plays at about 6500).
constexpr int kQuietLevel = 40;
constexpr std::int64_t kQuietSamples = 24;

std::vector<SoundRun> Runs(std::span<const std::int16_t> samples) {
  std::vector<SoundRun> runs;
  std::int64_t quiet = kQuietSamples;  // silence before the first sample
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(samples.size()); ++i) {
    const int level = std::abs(static_cast<int>(samples[i]));
    if (level <= kQuietLevel) {
      if (++quiet == kQuietSamples && !runs.empty()) runs.back().length = i - (kQuietSamples - 1) - runs.back().start;
      continue;
    }
    if (quiet >= kQuietSamples) runs.push_back(SoundRun{i, 0, 0});
    quiet = 0;
    if (i > 0 && (samples[i - 1] < 0) != (samples[i] < 0)) ++runs.back().crossings;
  }
  if (!runs.empty() && runs.back().length == 0)
    runs.back().length = static_cast<std::int64_t>(samples.size()) - quiet - runs.back().start;
  return runs;
}

TEST_P(RealTimePlaybackTest, TheWavWriterInRealTimeSoundsAsTheVirtualClock) {
  const PlaybackCase& c = GetParam();
  const int rate = WavFileSpeaker::kSampleRate;
  VirtualClockSpeaker offline(rate);
  {
    QueuedToneOutput tone(offline);
    Play(c, tone);
    offline.runUntilIdle();
  }
  const auto expected = Runs(offline.renderSamples());

  testing::TempDirectory dir("melotar-realtime");
  const auto path = dir / "live.wav";
  {
    WavFileSpeaker speaker(path);
    QueuedToneOutput tone(speaker);
    Play(c, tone);
    ASSERT_TRUE(tone.waitForNoPendingNotes(std::chrono::seconds(10)));
    // The last entry, the fade and the writer's block after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  const auto actual = Runs(readSoundFile(path).samples);

  ASSERT_FALSE(expected.empty());
  const std::int64_t samplesPerTick = samplesForTicks(1, rate) + 1;
  ASSERT_EQ(actual.size(), expected.size())
      << "runs of sound; the first at sample " << (actual.empty() ? -1 : actual.front().start);
  const std::int64_t offset = actual.front().start - expected.front().start;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const SoundRun& want = expected[i];
    const SoundRun& got = actual[i];
    const double wantTick = static_cast<double>(want.start) / static_cast<double>(samplesPerTick);
    EXPECT_LE(std::abs(got.start - offset - want.start), samplesPerTick) << "run " << i << " at tick " << wantTick;
    EXPECT_LE(std::abs(got.length - want.length), samplesPerTick) << "run " << i << " at tick " << wantTick;
    EXPECT_LE(std::abs(got.crossings - want.crossings), 2 + want.crossings / 50)
        << "run " << i << " at tick " << wantTick;
  }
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

TEST_P(RealTimePlaybackTest, TheRealTimeClocksNeverRunDryWhileTheLinesPlay) {
  const PlaybackCase& c = GetParam();
  testing::TempDirectory dir("melotar-realtime");
  SilentClockSpeaker silent;
  WavFileSpeaker wav(dir / "live.wav");
  for (Speaker* clock : std::initializer_list<Speaker*>{&silent, &wav}) {
    DryCountingSpeaker speaker(*clock);
    QueuedToneOutput tone(speaker);
    Play(c, tone);
    ASSERT_TRUE(tone.waitForNoPendingNotes(std::chrono::seconds(10)));
    ASSERT_TRUE(tone.waitUntilIdle(std::chrono::seconds(10)));
    // The tick that found the queue empty has returned by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(speaker.dryTicks(), 1) << (clock == &silent ? "silent clock" : "WAV writer")
                                     << ": the queue ran dry before the end of the last line";
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, RealTimePlaybackTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<PlaybackCase>& info) { return info.param.name; });

}  // namespace
}  // namespace melotar::cli
