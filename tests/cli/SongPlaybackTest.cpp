// The lines as each translator hands them to the tone output.
#include <gtest/gtest.h>

#include "cli/SongPlayback.h"
#include "cli/ZztEngine.h"
#include "common/QueuedToneOutput.h"
#include "player/Drums.h"
#include "support/RecordingToneOutput.h"

namespace melotar::cli {
namespace {

using melotar::testing::RecordingToneOutput;

// Strings of one line without the "mb" that starts every symbol.
std::vector<std::string> WithoutBackground(const std::vector<std::string>& strings) {
  std::vector<std::string> kept;
  for (const auto& s : strings) {
    if (s != "mb") kept.push_back(s);
  }
  return kept;
}

TEST(SongPlayback, EveryJukeboxLineStartsFromTheResetState) {
  PlayerState state;
  LoadDrumTable(state.drumTable);
  RecordingToneOutput tone;
  PlayLineAsJukebox(state, tone, "q.+c");
  PlayLineAsJukebox(state, tone, "c");
  const std::vector<std::string> expected = {"mfmno2l32t137", "L4", "L3", ">", "C3", "mfmno2l32t137", "C32"};
  EXPECT_EQ(WithoutBackground(tone.musicStrings()), expected);
  EXPECT_EQ(state.noteLengthValue, 32);
  EXPECT_EQ(state.octaveCounter, 2);
}

TEST(SongPlayback, TheGameEngineOnTheSpeakerUsesClockTicksAndShortDrumTones) {
  RecordingToneOutput tone;
  PlayLineAsZzt(tone, "qc0x");
  EXPECT_EQ(tone.musicStrings(), std::vector<std::string>{"mb"});
  const auto tones = tone.tones();
  ASSERT_EQ(tones.size(), 4u);
  // C in octave 3 for 8 ticks (the game's ticks are the 18.2 Hz clock ticks).
  EXPECT_EQ(tones[0].frequencyHz, 256);
  EXPECT_FLOAT_EQ(tones[0].durationClockTicks, 8.0f);
  // Drum 0: 3200 Hz through the divisor 372, one playback tick, then silence
  // for the rest of its 8 ticks.
  EXPECT_EQ(tones[1].frequencyHz, 3207);
  EXPECT_EQ(QueuedToneOutput::toneUnits(tones[1].durationClockTicks), 1);
  EXPECT_EQ(tones[2].frequencyHz, 0);
  EXPECT_NEAR(tones[2].durationClockTicks + (2048.0 / 1193180.0) / zzt::kTickSeconds, 8.0, 1e-5);
  EXPECT_EQ(tones[3].frequencyHz, 0);
  EXPECT_FLOAT_EQ(tones[3].durationClockTicks, 8.0f);
}

TEST(SongPlayback, TranslatorNames) {
  EXPECT_EQ(TranslatorNamed("jukebox"), Translator::Jukebox);
  EXPECT_EQ(TranslatorNamed("studio"), Translator::Studio);
  EXPECT_EQ(TranslatorNamed("zzt"), Translator::Zzt);
  EXPECT_EQ(TranslatorNamed("game"), std::nullopt);
}

}  // namespace
}  // namespace melotar::cli
