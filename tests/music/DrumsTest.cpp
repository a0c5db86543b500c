// The drum table loader and PlayDrum, alone and after a drum symbol.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "jukebox/Meters.h"
#include "music/Drums.h"
#include "music/NotationTranslator.h"
#include "support/RecordingToneOutput.h"

namespace melotar {
namespace {

using testing::RecordingToneOutput;
using testing::ToneCall;

// Both table indexes count from 1, so steps run from 1 to kDrumStepCount and element 0 of the
// result is step 1.
std::vector<int> row(const DrumTable& table, int drum) {
  std::vector<int> values;
  for (int step = 1; step <= kDrumStepCount; ++step) values.push_back(table.at(drum, step));
  return values;
}

// The end mark 999 is kept like any other value, in the place after drum 9's last step, so drum 10
// reads as 999 and nine zeros.
TEST(DrumTable, EndMarkLandsInDrumTenStepOneAndTheRestStaysZero) {
  DrumTable table;
  LoadDrumTable(table);
  EXPECT_EQ(row(table, 1), (std::vector<int>{0, 0, 175, 175, 100, 40, 0, 0, 0, 0}));
  EXPECT_EQ(row(table, 4), (std::vector<int>{950, 1950, 750, 1750, 550, 1550, 350, 1350, 150, 1150}));
  EXPECT_EQ(row(table, 9), (std::vector<int>{150, 145, 140, 135, 130, 125, 115, 100, 80, 50}));
  EXPECT_EQ(row(table, 10), (std::vector<int>{999, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(PlayDrum, HandsOverTenTonesOfATenthTickAndLightsTheDrumsMeter) {
  struct Case {
    int digit;
    int drum;
    int meter;
  };
  // Digit 3 is left out because it is the triplet. Digits 0 to 2 therefore play drum digit + 1,
  // and 4 to 9 the drum of their own number. The meter is drum + 7: digit 2 is drum 3 on meter 10.
  const std::vector<Case> cases = {{0, 1, 8},  {1, 2, 9},  {2, 3, 10}, {4, 4, 11}, {5, 5, 12},
                                   {6, 6, 13}, {7, 7, 14}, {8, 8, 15}, {9, 9, 16}};
  for (const auto& c : cases) {
    JukeboxState state;
    LoadDrumTable(state.drumTable);
    RecordingToneOutput tone;
    PlayDrum(state, tone, c.digit);
    std::vector<ToneCall> expected;
    // Zero steps count too: drum 1 starts with two zeros, and they must arrive as tones of
    // frequency 0, keeping the total at ten.
    for (int frequency : row(state.drumTable, c.drum)) expected.push_back({frequency, 0.1f});
    EXPECT_EQ(tone.tones(), expected) << "digit " << c.digit;
    EXPECT_TRUE(tone.musicStrings().empty());
    // Looks at every meter, so a drum that lights a second one fails as well.
    for (int meter = 1; meter <= kMeterCount; ++meter)
      EXPECT_EQ(state.meterLevels[meter], meter == c.meter ? 12 : 0) << "digit " << c.digit << " meter " << meter;
  }
}

struct DrumSymbol : ::testing::Test {
  JukeboxState state;
  RecordingToneOutput tone;
  void SetUp() override {
    LoadDrumTable(state.drumTable);
    // The tone output's range rule for the rest: 1..64.
    tone.failMusicWhen([](const std::string& text) { return text.starts_with("p") && std::stoi(text.substr(1)) > 64; });
  }
  // Positions in the line count from 1: in "00" the second drum is at position 2.
  void play(std::string_view line, std::int32_t position) { PlaySymbol(state, tone, line, position, {}); }
  // The calls of one drum symbol: "mb", ten tones, then the rest string.
  void expectDrumThenRest(const std::vector<testing::ToneOutputCall>& calls, std::size_t from,
                          const std::string& rest) {
    // Guards the indexing up to from + 11. A failed ASSERT here leaves only this helper, so
    // callers check the number of calls themselves.
    ASSERT_GE(calls.size(), from + 12);
    EXPECT_EQ(calls[from], testing::ToneOutputCall(testing::MusicCall{"mb"}));
    for (std::size_t k = 1; k <= 10; ++k) EXPECT_TRUE(std::holds_alternative<ToneCall>(calls[from + k]));
    EXPECT_EQ(calls[from + 11], testing::ToneOutputCall(testing::MusicCall{rest}));
  }
};

TEST_F(DrumSymbol, RestAfterTheDrumFollowsTheNoteLength) {
  for (auto [length, rest] : std::vector<std::pair<int, std::string>>{{32, "p44"}, {46, "p64"}, {8, "p11"}}) {
    // The rows share one recorder, so without this the second row would find 24 calls.
    tone.clearCalls();
    state.noteLengthValue = length;
    play("0", 1);
    auto calls = tone.calls();
    EXPECT_EQ(calls.size(), 12u) << "L " << length;
    expectDrumThenRest(calls, 0, rest);
  }
}

TEST_F(DrumSymbol, RestOfSixtyFiveAtLengthFortySevenIsRefusedButTheDrumSounds) {
  // Length 46 gives p64, the last rest accepted; 47 gives p65, which the fixture's rule refuses.
  // PlaySymbol must not let that error out, and the refused string is still recorded as the
  // twelfth call.
  state.noteLengthValue = 47;
  ASSERT_NO_THROW(play("9", 1));
  auto calls = tone.calls();
  ASSERT_EQ(calls.size(), 12u);
  expectDrumThenRest(calls, 0, "p65");
  EXPECT_EQ(tone.tones().front(), (ToneCall{150, 0.1f}));
  EXPECT_EQ(state.meterLevels[16], 12);
}

TEST_F(DrumSymbol, TwoDrumsInARowLightTheMeterTwiceEachWithItsOwnRest) {
  play("00", 1);
  EXPECT_EQ(state.meterLevels[8], 12);
  // Moves the level off 12, so that the next check can pass only if the second drum sets it again.
  state.meterLevels[8] = 3;
  play("00", 2);
  EXPECT_EQ(state.meterLevels[8], 12);
  auto calls = tone.calls();
  ASSERT_EQ(calls.size(), 24u);
  expectDrumThenRest(calls, 0, "p44");
  expectDrumThenRest(calls, 12, "p44");
}

TEST_F(DrumSymbol, DigitThreeIsTheTripletNotADrum) {
  play("3", 1);
  EXPECT_TRUE(tone.tones().empty());
  // The digit loads the counter with 3 and hands over no tone.
  EXPECT_EQ(state.tripletCounter, 3);
}

}  // namespace
}  // namespace melotar
