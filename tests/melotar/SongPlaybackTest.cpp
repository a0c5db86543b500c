// The lines as each translator hands them to the tone output.
#include <gtest/gtest.h>

#include "melotar/SongPlayback.h"
#include "music/Drums.h"
#include "music/JukeboxTimer.h"
#include "music/ZztEngine.h"
#include "platform/TextFile.h"
#include "sound/QueuedToneOutput.h"
#include "support/RecordingToneOutput.h"
#include "support/TempDirectory.h"

namespace melotar {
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
  CollectionPlayState state;
  LoadDrumTable(state.drumTable);
  RecordingToneOutput tone;
  PlayLineAsJukebox(state, tone, "q.+c");
  PlayLineAsJukebox(state, tone, "c");
  const std::vector<std::string> expected = {"mfmno2l32t137", "L4", "L3", ">", "C3", "mfmno2l32t137", "C32"};
  EXPECT_EQ(WithoutBackground(tone.musicStrings()), expected);
  EXPECT_EQ(state.noteLengthValue, 32);
  EXPECT_EQ(state.octaveCounter, 2);
}

// A line played from the file in pieces hands the tone output the strings of
// the whole line, also where a note's accidental lies past a piece's edge,
// and leaves the file at the next line; timed by its note lengths, it sounds
// as the whole line does.
TEST(SongPlayback, ALineReadInPiecesPlaysAsTheWholeLine) {
  // 31 bytes, coprime to the piece size: over 1 MB, symbols meet the pieces'
  // edges at many phases, notes with their accidentals past the edge among them.
  const std::string pattern = "c#d!e.3f+g-x1y.3+-+-ab#c!s..q3i";
  std::string dense;
  while (dense.size() < (1 << 20)) dense += pattern;
  melotar::testing::TempDirectory dir;
  for (const std::string& line : {std::string{}, std::string("c"), std::string("c#"), dense}) {
    const auto path = dir.write("line.tun", line + "\r\nafter\r\n");
    CollectionPlayState wholeState;
    LoadDrumTable(wholeState.drumTable);
    RecordingToneOutput whole;
    PlayLineAsJukebox(wholeState, whole, line);

    CollectionPlayState state;
    LoadDrumTable(state.drumTable);
    state.library.OpenLibrary(OpenCollectionFile(path.string()));
    RecordingToneOutput pieces;
    PlayLineAsJukebox(state, pieces, state.library);
    EXPECT_TRUE(pieces.musicStrings() == whole.musicStrings()) << "line of " << line.size();
    EXPECT_EQ(state.library.ReadLine(), "after");

    std::vector<std::pair<int, std::int64_t>> wholeStretches;
    std::vector<std::pair<int, std::int64_t>> pieceStretches;
    JukeboxTimer wholeTimer([&](const ToneStretch& s) { wholeStretches.emplace_back(s.frequencyHz, s.startTick); });
    JukeboxTimer pieceTimer([&](const ToneStretch& s) { pieceStretches.emplace_back(s.frequencyHz, s.startTick); });
    PlayLineAsJukebox(wholeState, wholeTimer, line);
    state.library.OpenLibrary(OpenCollectionFile(path.string()));
    PlayLineAsJukebox(state, pieceTimer, state.library);
    EXPECT_EQ(pieceTimer.soundEndTick(), wholeTimer.soundEndTick()) << "line of " << line.size();
    EXPECT_TRUE(pieceStretches == wholeStretches) << "line of " << line.size();
    EXPECT_EQ(state.library.ReadLine(), "after");
  }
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
  EXPECT_EQ(TranslatorNamed("studio"), Translator::Notedesk);
  EXPECT_EQ(TranslatorNamed("zzt"), Translator::Zzt);
  EXPECT_EQ(TranslatorNamed("game"), std::nullopt);
}

}  // namespace
}  // namespace melotar
