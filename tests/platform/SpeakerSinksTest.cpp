/*
 * Tests the sound path from queued music to speaker to samples or files, without needing an audio
 * device. A virtual clock speaker records tone segments and renders them, a scripted listener
 * drives TickGate through orderings that would otherwise depend on thread timing, and the file
 * tests read back what was written. The last test maps setting strings to the speaker to be made.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "SoundProperties.h"
#include "common/QueuedToneOutput.h"
#include "common/RunTimeError.h"
#include "platform/SilentClockSpeaker.h"
#include "platform/SoundFile.h"
#include "platform/SpeakerFactory.h"
#include "platform/TickGate.h"
#include "platform/VirtualClockSpeaker.h"
#include "platform/WavFileSpeaker.h"
#include "support/TempDirectory.h"

namespace melotar {
namespace {

using namespace melotar::testing;

TEST(VirtualClockRenderingTest, ResetStringThenC32GivesA262HzToneAndAGap) {
  VirtualClockSpeaker speaker(48000);
  QueuedToneOutput out(speaker);
  // Holds settings but no notes, so it adds no segment of its own; the two segments expected below
  // both come from C32.
  out.playMusic("mfmno2l32t137");
  out.playMusic("C32");
  speaker.runUntilIdle();
  // Each segment is frequency, start tick and length: 262 Hz for ticks 0 to 26, then silence for
  // ticks 27 to 29, so the note ends at tick 30.
  ASSERT_EQ(speaker.segments(), (std::vector<SoundSegment>{{262, 0, 27}, {0, 27, 3}}));
  speaker.advanceTicks(60);  // a stretch of idle speaker after it

  auto samples = speaker.renderSamples();
  std::span<const std::int16_t> all(samples);
  ASSERT_EQ(static_cast<std::int64_t>(samples.size()), samplesForTicks(speaker.elapsedTicks(), 48000));
  auto tone = all.subspan(0, static_cast<std::size_t>(samplesForTicks(27, 48000)));
  // Three percent allows about 7.9 Hz either way, roughly 254 to 270 Hz.
  EXPECT_NEAR(zeroCrossingHz(tone, 48000), 262.0, 262.0 * 0.03);
  // A mean close to zero beside the RMS level shows that the wave is centred, with no constant
  // offset.
  EXPECT_LT(std::abs(mean(tone)), 0.05 * rms(tone));
  EXPECT_GT(rms(tone), 1000.0);
  // Starts 48000 / 200 = 240 samples, or 5 ms, after tick 30, so a short tail of the tone is not
  // held against the silence.
  auto afterGap = all.subspan(static_cast<std::size_t>(samplesForTicks(30, 48000) + 48000 / 200));
  EXPECT_LT(peak(afterGap), 30);
}

TEST(VirtualClockTest, WaitWithTheTickStoppedJumpsToTheDeadlineOrRefuses) {
  VirtualClockSpeaker speaker;
  std::mutex mutex;
  std::condition_variable changed;
  std::unique_lock lock(mutex);
  // The condition never becomes true, so false here means that the deadline was reached; the clock
  // must then stand at 100 ms or later.
  EXPECT_FALSE(speaker.waitUntil(
      lock, changed, [] { return false; }, std::chrono::milliseconds(100)));
  EXPECT_GE(speaker.now(), std::chrono::milliseconds(100));
  // With no deadline there is nothing to jump to, and with no tick running nothing would change
  // the condition, so an exception is expected in place of an endless wait.
  EXPECT_THROW(speaker.waitUntil(
                   lock, changed, [] { return false; }, std::nullopt),
               std::logic_error);
}

// A listener that plays a part in the race between the tick and the program.
struct ScriptedListener : TickListener {
  // Must be set before the first tick, as calling an empty std::function throws. Replacing it
  // between ticks changes what happens inside the next one.
  std::function<TickOutcome()> script;
  TickOutcome onTick() override { return script(); }
};

TEST(TickGateTest, StartDuringADryTickIsNotLostAndStopDuringATickWins) {
  TickGate gate;
  ScriptedListener listener;
  gate.start();
  listener.script = [] { return TickOutcome{440, true, true}; };
  EXPECT_TRUE(gate.tick(listener).keepTicking);
  EXPECT_EQ(gate.frequencyHz(), 440);

  // The queue ran dry, but the program queued again and started meanwhile.
  listener.script = [&] {
    // Runs inside gate.tick on the same thread, so the gate can't hold a non-recursive lock while
    // it calls the listener. This start has to outweigh the dry outcome returned next.
    gate.start();
    return TickOutcome{0, false, false};
  };
  EXPECT_TRUE(gate.tick(listener).keepTicking);
  EXPECT_TRUE(gate.running());

  // The program silenced while the tick was picking a tone: it stays silent.
  listener.script = [&] {
    // The stop has to win over the 880 Hz returned after it, which is why the frequency is
    // expected to be 0.
    gate.stop();
    return TickOutcome{880, true, true};
  };
  EXPECT_FALSE(gate.tick(listener).keepTicking);
  EXPECT_FALSE(gate.running());
  EXPECT_EQ(gate.frequencyHz(), 0);

  // The same dry outcome as before, but with no start during the tick, now stops the gate.
  gate.start();
  listener.script = [] { return TickOutcome{0, false, false}; };
  EXPECT_FALSE(gate.tick(listener).keepTicking);
  EXPECT_FALSE(gate.running());
}

class SoundFileTest : public ::testing::Test {
 protected:
  melotar::testing::TempDirectory tempDirectory;
  // Initialised from tempDirectory, so it must stay declared after it.
  std::filesystem::path dir = tempDirectory.path();
};

TEST_F(SoundFileTest, RenderedSoundSurvivesWavAndFlac) {
  std::vector<SoundSegment> segments = {{440, 0, 500}};
  auto samples = renderSegments(segments, 500, 44100);
  for (auto [name, format] : {std::pair{"a.wav", SoundFileFormat::Wav}, std::pair{"a.flac", SoundFileFormat::Flac}}) {
    writeSoundFile(dir / name, samples, 44100, format);
    auto back = readSoundFile(dir / name);
    EXPECT_EQ(back.sampleRate, 44100) << name;
    EXPECT_EQ(back.channels, 1) << name;
    // Exact equality is fair for both formats, since FLAC is lossless.
    EXPECT_EQ(back.samples, samples) << name;
  }
}

TEST_F(SoundFileTest, UnwritablePathIsError75) {
  try {
    // The parent folder doesn't exist, so the write fails whatever rights the test runs with.
    writeSoundFile(dir / "missing" / "a.wav", std::vector<std::int16_t>(10), 44100);
    // Reached only when nothing was thrown; without it a silent success would pass the test.
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kPathFileAccessError);
  }
  try {
    makeSpeaker(AudioSetting{AudioSetting::Kind::Wav, (dir / "missing" / "b.wav").string()});
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kPathFileAccessError);
  }
}

TEST_F(SoundFileTest, WavSpeakerWritesAValidFileFromTheStart) {
  auto path = dir / "live.wav";
  {
    // The inner block destroys out first and then the speaker it was built on, both before the
    // file is read back.
    WavFileSpeaker speaker(path);
    QueuedToneOutput out(speaker);
  }  // made and closed at once: an empty but valid file
  auto back = readSoundFile(path);
  EXPECT_EQ(back.sampleRate, WavFileSpeaker::kSampleRate);
  EXPECT_EQ(back.channels, 1);
}

TEST(SpeakerFactoryTest, ReadsTheAudioSetting) {
  using Kind = AudioSetting::Kind;
  struct Case {
    const char* value;
    AudioSetting setting;
  };
  // An empty path after "wav:" falls back to Auto, names are matched by case, and spaces in a path
  // are kept.
  const Case cases[] = {
      {nullptr, {Kind::Auto, ""}}, {"", {Kind::Auto, ""}},     {"auto", {Kind::Auto, ""}},
      {"none", {Kind::None, ""}},  {"wav:", {Kind::Auto, ""}}, {"wav:/tmp/x y.wav", {Kind::Wav, "/tmp/x y.wav"}},
      {"bogus", {Kind::Auto, ""}}, {"NONE", {Kind::Auto, ""}},
  };
  // A null value stands for an unset variable and can't be streamed as text, hence the replacement
  // label.
  for (const Case& c : cases) EXPECT_EQ(parseAudioSetting(c.value), c.setting) << (c.value ? c.value : "(unset)");
  auto silent = makeSpeaker(AudioSetting{Kind::None, ""});
  EXPECT_NE(dynamic_cast<SilentClockSpeaker*>(silent.get()), nullptr);
}

}  // namespace
}  // namespace melotar
