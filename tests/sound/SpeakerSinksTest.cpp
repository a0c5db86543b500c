/*
 * Checks what becomes of tones after they are queued: how they are rendered to samples, written to
 * sound files and scaled by the volume. The virtual speaker is driven by the test itself, while a
 * WavFileSpeaker renders on as the test waits, so several tests hand it a block writer and share
 * atomic counts or a locked buffer with it. The TickGate test plays the race between a tick and
 * the program from inside the tick. The others cover how audio and volume settings become a
 * speaker and a gain, and how bad ones are refused.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include "SoundProperties.h"
#include "common/RunTimeError.h"
#include "sound/QueuedToneOutput.h"
#include "sound/SilentClockSpeaker.h"
#include "sound/SoundFile.h"
#include "sound/SoundLevel.h"
#include "sound/SpeakerFactory.h"
#include "sound/TickGate.h"
#include "sound/VirtualClockSpeaker.h"
#include "sound/WavFileSpeaker.h"
#include "support/TempDirectory.h"

namespace melotar {
namespace {

using namespace melotar::testing;

TEST(VirtualClockRenderingTest, ResetStringThenC32GivesA262HzToneAndAGap) {
  VirtualClockSpeaker speaker(48000);
  QueuedToneOutput out(speaker);
  out.playMusic("mfmno2l32t137");
  out.playMusic("C32");
  speaker.runUntilIdle();
  ASSERT_EQ(speaker.segments(), (std::vector<SoundSegment>{{262, 0, 27}, {0, 27, 3}}));
  speaker.advanceTicks(60);  // a stretch of idle speaker after it

  auto samples = speaker.renderSamples();
  std::span<const std::int16_t> all(samples);
  ASSERT_EQ(static_cast<std::int64_t>(samples.size()), samplesForTicks(speaker.elapsedTicks(), 48000));
  // The 27 ticks hold only about a dozen waves, hence the 3 percent allowed on the pitch. A mean
  // near zero shows that the wave has no steady offset.
  auto tone = all.subspan(0, static_cast<std::size_t>(samplesForTicks(27, 48000)));
  EXPECT_NEAR(zeroCrossingHz(tone, 48000), 262.0, 262.0 * 0.03);
  EXPECT_LT(std::abs(mean(tone)), 0.05 * rms(tone));
  EXPECT_GT(rms(tone), 1000.0);
  // Measuring starts 240 samples, or 5 ms, after the gap ends, so the output has time to settle.
  // The 60 idle ticks provide the samples looked at here.
  auto afterGap = all.subspan(static_cast<std::size_t>(samplesForTicks(30, 48000) + 48000 / 200));
  EXPECT_LT(peak(afterGap), 30);
}

TEST(VirtualClockTest, WaitWithTheTickStoppedJumpsToTheDeadlineOrRefuses) {
  VirtualClockSpeaker speaker;
  std::mutex mutex;
  std::condition_variable changed;
  std::unique_lock lock(mutex);
  // With the tick stopped and no other thread, nothing could make the condition true. Given a
  // deadline, the virtual clock jumps there and reports failure; without one the wait could never
  // end, so it throws.
  EXPECT_FALSE(speaker.waitUntil(
      lock, changed, [] { return false; }, std::chrono::milliseconds(100)));
  EXPECT_GE(speaker.now(), std::chrono::milliseconds(100));
  EXPECT_THROW(speaker.waitUntil(
                   lock, changed, [] { return false; }, std::nullopt),
               std::logic_error);
}

// A listener that plays a part in the race between the tick and the program.
struct ScriptedListener : TickListener {
  // Runs inside gate.tick, so a start or stop made here falls after the tick has begun and before
  // its outcome is applied. That gives the race a fixed order without a second thread.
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
    // This start outweighs the outcome that says to stop ticking. If it were lost, the newly
    // queued notes would have no tick to start them.
    gate.start();
    return TickOutcome{0, false, false};
  };
  EXPECT_TRUE(gate.tick(listener).keepTicking);
  EXPECT_TRUE(gate.running());

  // The program silenced while the tick was picking a tone: it stays silent.
  listener.script = [&] {
    // The stop outweighs the outcome returned after it; otherwise 880 Hz would sound on with no
    // tick left to end it.
    gate.stop();
    return TickOutcome{880, true, true};
  };
  EXPECT_FALSE(gate.tick(listener).keepTicking);
  EXPECT_FALSE(gate.running());
  EXPECT_EQ(gate.frequencyHz(), 0);

  // A start made before the tick does not count as one made during it, so this dry tick ends the
  // ticking.
  gate.start();
  listener.script = [] { return TickOutcome{0, false, false}; };
  EXPECT_FALSE(gate.tick(listener).keepTicking);
  EXPECT_FALSE(gate.running());
}

class SoundFileTest : public ::testing::Test {
 protected:
  melotar::testing::TempDirectory tempDirectory;
  // Initialised from the member above, so the two must stay in this order.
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
    EXPECT_EQ(back.samples, samples) << name;
  }
}

TEST_F(SoundFileTest, UnwritablePathIsError75) {
  try {
    writeSoundFile(dir / "missing" / "a.wav", std::vector<std::int16_t>(10), 44100);
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kPathFileAccessError);
  }
  try {
    // The bad path must show when the speaker is made, not when the recording is closed.
    makeSpeaker(AudioSetting{AudioSetting::Kind::Wav, (dir / "missing" / "b.wav").string()});
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kPathFileAccessError);
  }
}

TEST_F(SoundFileTest, WavSpeakerWritesAValidFileFromTheStart) {
  auto path = dir / "live.wav";
  {
    WavFileSpeaker speaker(path);
    QueuedToneOutput out(speaker);
  }  // made and closed at once: an empty but valid file
  auto back = readSoundFile(path);
  EXPECT_EQ(back.sampleRate, WavFileSpeaker::kSampleRate);
  EXPECT_EQ(back.channels, 1);
}

// The recording writes like every other output: an existing file is replaced
// only when it is a WAV file (an earlier recording), never a collection or
// any other file, nor through another user's link; the name holds the old
// file until the speaker closes.
TEST_F(SoundFileTest, ARecordingReplacesOnlyAnEarlierRecording) {
  const std::string tun = "; Melotar File v1.0\r\n; $SONGS BEGIN\r\n";
  writeFile(dir / "same.tun", tun);
  // Begins with the letters RIFF, so a check of those alone would take it for a recording.
  writeFile(dir / "notes.txt", "RIFF but not a wave");
  writeSoundFile(dir / "old.wav", std::vector<std::int16_t>(3000, 7), WavFileSpeaker::kSampleRate);
  std::filesystem::create_symlink(dir / "old.wav", dir / "planted.wav");
  const bool root = ::geteuid() == 0;
  if (root) {
    // Changes the owner of the link itself, not of old.wav behind it. That needs root, so the
    // link's case is added only then.
    ASSERT_EQ(::lchown((dir / "planted.wav").c_str(), 65534, 65534), 0);
  }
  struct Case {
    std::string name;
    bool refused;
    std::string message;
  };
  std::vector<Case> cases = {
      {"same.tun", true, "never replaced"},
      {"notes.txt", true, "never replaced"},
      {"old.wav", false, ""},
  };
  if (root) cases.push_back({"planted.wav", true, "another user's symbolic link"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / c.name;
    const std::string before = readFile(path);
    try {
      SpeakerChoice choice = makeSpeaker(AudioSetting{AudioSetting::Kind::Wav, path.string()});
      EXPECT_FALSE(c.refused);
      // The output is declared after the speaker it uses and so is destroyed first. Both last to
      // the end of the try block, so the next check runs with the speaker still open.
      QueuedToneOutput out(*choice.speaker);
      EXPECT_EQ(readFile(path), before) << "written before the speaker closed";
    } catch (const AudioSettingError& error) {
      EXPECT_TRUE(c.refused) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    if (c.refused) {
      EXPECT_EQ(readFile(path), before);
    } else {
      EXPECT_TRUE(readSoundFile(path).samples.empty()) << "the new recording, empty, replaced the old one";
    }
  }
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 4) << "a temporary file was left";
}

// Counts the frames a WAV speaker hands over, and fails from a given block on.
struct BlockCounter {
  std::atomic<int> blocks{0};
  std::atomic<std::int64_t> frames{0};
  // A negative value lets every block through. This is a plain int, so it is set before the
  // speaker starts using it.
  int failFromBlock = -1;
  WavFileSpeaker::BlockWriter writer() {
    // The writer keeps a pointer to this counter, so the counter is declared before the speaker
    // and outlives it.
    return [this](std::span<const std::int16_t> block) {
      // Thrown before the block is counted: with 3, blocks 0, 1 and 2 are taken, the next is
      // refused and the count stays at 3.
      if (failFromBlock >= 0 && blocks.load() >= failFromBlock) throw RunTimeError(err::kDiskFull, "test.wav");
      ++blocks;
      frames += static_cast<std::int64_t>(block.size());
    };
  }
};

TEST(WavSpeakerTest, AFailingWriteEndsTheRecordingButNotTheClock) {
  BlockCounter counter;
  counter.failFromBlock = 3;
  WavFileSpeaker speaker("test.wav", counter.writer(), WavFileSpeaker::Pace::SampleClock);
  QueuedToneOutput out(speaker);
  EXPECT_EQ(speaker.closingNotice(), "");
  // Foreground notes wait on the clock: they would hang if it stopped.
  auto played = std::async(std::launch::async, [&] {
    out.playMusic("MF T255 L16 O3 CDEFGAB");
    return out.waitForNoPendingNotes(std::chrono::seconds(5));
  });
  ASSERT_EQ(played.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the clock stopped";
  EXPECT_TRUE(played.get());
  EXPECT_EQ(counter.blocks.load(), 3);
  // When, by the clock and into the recording, and why.
  EXPECT_TRUE(std::regex_match(speaker.closingNotice(),
                               std::regex("the recording test\\.wav was cut short at [0-2][0-9]:[0-5][0-9]:[0-5][0-9] "
                                          "\\(0:00 into the recording\\): Disk full")))
      << speaker.closingNotice();
}

// Waits until the speaker has rendered `seconds` more of blocks than it had
// (recorded or not): time on the speaker's sample clock.
void RenderOn(const WavFileSpeaker& speaker, double seconds) {
  // Cut down to whole blocks, so the wait may fall short of the time asked for by less than one
  // block.
  const auto blocks = static_cast<std::int64_t>(seconds * WavFileSpeaker::kSampleRate / WavFileSpeaker::kBlockFrames);
  const std::int64_t until = speaker.blocksRendered() + blocks;
  while (speaker.blocksRendered() < until) std::this_thread::yield();
}

TEST(WavSpeakerTest, RecordsFromTheFirstSoundAndAtMostASecondOfIdleSilence) {
  BlockCounter counter;
  WavFileSpeaker speaker("test.wav", counter.writer(), WavFileSpeaker::Pace::SampleClock);
  QueuedToneOutput out(speaker);
  RenderOn(speaker, 0.3);
  EXPECT_EQ(counter.frames.load(), 0) << "silence recorded before any sound";

  out.playMusic("MF T120 L8 C");  // 0.25 s
  ASSERT_TRUE(out.waitForNoPendingNotes(std::chrono::seconds(5)));
  // Without a limit about 2 s would be recorded: 0.25 s of sound and 1.8 s of silence. With it the
  // count stops near 1.25 s, and four blocks of slack are allowed on top.
  RenderOn(speaker, 1.8);
  const std::int64_t sound = WavFileSpeaker::kSampleRate / 4;
  EXPECT_GE(counter.frames.load(), sound);
  EXPECT_LE(counter.frames.load(), sound + WavFileSpeaker::kIdleFramesKept + 4 * WavFileSpeaker::kBlockFrames);
}

TEST(SpeakerFactoryTest, ReadsTheAudioSettingAndRefusesWhatNamesNoSpeaker) {
  using Kind = AudioSetting::Kind;
  struct Case {
    const char* value;
    AudioSetting setting;
  };
  // An unset value and an empty one both mean auto. What follows "wav:" is taken as it stands,
  // spaces included.
  const Case cases[] = {
      {nullptr, {Kind::Auto, ""}},
      {"", {Kind::Auto, ""}},
      {"auto", {Kind::Auto, ""}},
      {"none", {Kind::None, ""}},
      {"wav:/tmp/x y.wav", {Kind::Wav, "/tmp/x y.wav"}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseAudioSetting(c.value), c.setting) << (c.value ? c.value : "(unset)");
  struct Refused {
    const char* value;
    const char* message;
  };
  // The words must match in full and in lower case. The newline and the escape character are each
  // shown as a question mark, which keeps the message on one line.
  const Refused refused[] = {
      {"wav:", "MELOTAR_AUDIO: wav: needs a file name, as in wav:out.wav"},
      {"wave:x", "MELOTAR_AUDIO: unknown value \"wave:x\" (use auto, none or wav:PATH)"},
      {"pulse", "MELOTAR_AUDIO: unknown value \"pulse\" (use auto, none or wav:PATH)"},
      {"NONE", "MELOTAR_AUDIO: unknown value \"NONE\" (use auto, none or wav:PATH)"},
      {"a\nb\x1b", "MELOTAR_AUDIO: unknown value \"a?b?\" (use auto, none or wav:PATH)"},
  };
  for (const Refused& r : refused) {
    try {
      parseAudioSetting(r.value);
      ADD_FAILURE() << r.value << " was taken";
    } catch (const AudioSettingError& error) {
      EXPECT_STREQ(error.what(), r.message);
    }
  }
  SpeakerChoice silent = makeSpeaker(AudioSetting{Kind::None, ""});
  EXPECT_NE(dynamic_cast<SilentClockSpeaker*>(silent.speaker.get()), nullptr);
  EXPECT_TRUE(silent.closingNotices().empty());
  // Silence asked for is no trouble; a device that could not be opened is,
  // on the screen as after the end.
  EXPECT_EQ(silent.soundTrouble(), "");
  // Put together by hand as a fallback: a silent speaker with the reason for it. The reason comes
  // back whole as a closing notice, while soundTrouble gives a short form.
  SpeakerChoice fellBack{std::make_unique<SilentClockSpeaker>(), "no sound device could be opened, so sound is off"};
  EXPECT_EQ(fellBack.soundTrouble(), "No sound device");
  EXPECT_EQ(fellBack.closingNotices(), std::vector<std::string>{fellBack.fallbackNotice});
}

}  // namespace
}  // namespace melotar

namespace melotar {
namespace {

TEST(SpeakerFactoryTest, ReadsTheVolumeAsAWholePercentAndRefusesAnythingElse) {
  const struct {
    const char* value;
    int percent;
  } cases[] = {{nullptr, 100}, {"", 100}, {"0", 0}, {"50", 50}, {"100", 100}, {"007", 7}};
  for (const auto& c : cases) EXPECT_EQ(parseVolumeSetting(c.value), c.percent) << (c.value ? c.value : "(unset)");
  // Values out of range or with extra characters are refused, not clamped or cut short: 101 does
  // not become 100, nor "50%" 50.
  for (const char* refused : {"101", "-1", "50%", " 50", "1000", "5.5", "loud", "0x10", "a\nb"}) {
    try {
      parseVolumeSetting(refused);
      ADD_FAILURE() << refused << " was taken";
    } catch (const AudioSettingError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind("MELOTAR_VOLUME: \"", 0), 0u) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

TEST(SoundLevelTest, StepsByTenWithinZeroAndAHundredAndSetsTheSpeakersGain) {
  VirtualClockSpeaker speaker;
  SoundLevel level(&speaker, 45);
  EXPECT_FLOAT_EQ(speaker.gain(), 0.45f);
  // A step goes to the next multiple of ten, so 45 rises to 50 and not 55, and below it falls to
  // 40 and not 35.
  EXPECT_TRUE(level.raise());
  EXPECT_EQ(level.percent(), 50);
  EXPECT_FLOAT_EQ(speaker.gain(), 0.5f);
  SoundLevel between(&speaker, 45);
  EXPECT_TRUE(between.lower());
  EXPECT_EQ(between.percent(), 40);
  SoundLevel full(&speaker, 100);
  EXPECT_FALSE(full.raise());
  EXPECT_EQ(full.percent(), 100);
  SoundLevel silent(&speaker, 0);
  EXPECT_FALSE(silent.lower());
  EXPECT_FLOAT_EQ(speaker.gain(), 0.0f);
  EXPECT_TRUE(silent.raise());
  EXPECT_FLOAT_EQ(speaker.gain(), 0.1f);
}

TEST(WavSpeakerTest, TheGainScalesWhatIsRecorded) {
  // The same tone recorded at the normal level and at half of it.
  std::vector<int> peaks;
  for (const float gain : {1.0f, 0.5f}) {
    // Declared outside the inner block, with its mutex, because the writer uses both until the
    // speaker is gone.
    std::vector<std::int16_t> recorded;
    std::mutex recordedMutex;
    {
      WavFileSpeaker speaker(
          "test",
          [&](std::span<const std::int16_t> block) {
            std::lock_guard lock(recordedMutex);
            recorded.insert(recorded.end(), block.begin(), block.end());
          },
          WavFileSpeaker::Pace::SampleClock);
      speaker.setGain(gain);
      QueuedToneOutput tone(speaker);
      tone.playTone(440, 4.0f);
      // Both waits are needed: the first ends when the tone starts, the second when it has played
      // out. After the first alone, the speaker could be closed with the tone barely recorded.
      ASSERT_TRUE(tone.waitForNoPendingNotes(std::chrono::seconds(5)));
      ASSERT_TRUE(tone.waitUntilIdle(std::chrono::seconds(5)));
    }
    std::lock_guard lock(recordedMutex);
    peaks.push_back(testing::peak(recorded));
  }
  // Without this check two silent recordings would pass, as 0 is half of 0.
  ASSERT_GT(peaks[0], 1000);
  EXPECT_NEAR(peaks[1], peaks[0] / 2.0, peaks[0] * 0.02);
}

}  // namespace
}  // namespace melotar
