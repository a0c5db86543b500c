// PlaySymbol through a tone output that records every string and tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "jukebox/JukeboxState.h"
#include "jukebox/Meters.h"
#include "music/Drums.h"
#include "music/NotationTranslator.h"
#include "support/RecordingToneOutput.h"

namespace melotar {
namespace {

using testing::RecordingToneOutput;

// The tone output's range rule: lengths after "L", "P" and a note are 1..64.
bool lengthOutOfRange(const std::string& text) {
  std::size_t digits = text.find_first_of("0123456789");
  if (digits == std::string::npos) return false;
  return std::stoi(text.substr(digits)) > 64;
}

struct Fixture {
  JukeboxState state;
  RecordingToneOutput tone;
  Fixture() {
    LoadDrumTable(state.drumTable);
    LoadMeterTables(state.meterTables);
    tone.failMusicWhen(lengthOutOfRange);
  }
  // What the main loop does for one line: one pass per character, the
  // length taken once; PlaySymbol may move the position on. Returns the
  // music strings of each pass, each checked to start with "mb".
  std::vector<std::vector<std::string>> playLine(const std::string& line) {
    std::vector<std::vector<std::string>> passes;
    const std::int32_t length = static_cast<std::int32_t>(line.size());
    for (std::int32_t position = 1; position <= length; ++position) {
      tone.clearCalls();
      PlaySymbol(state, tone, line, position, {});
      std::vector<std::string> strings = tone.musicStrings();
      EXPECT_FALSE(strings.empty()) << line << " pass " << passes.size() + 1;
      if (!strings.empty()) {
        EXPECT_EQ(strings.front(), "mb") << line;
        strings.erase(strings.begin());
      }
      passes.push_back(strings);
    }
    return passes;
  }
};

using Passes = std::vector<std::vector<std::string>>;

struct LineCase {
  std::string line;
  Passes passes;
  int octaveAfter;
};

TEST(PlaySymbol, TranslatesEachExampleLineIntoItsStrings) {
  const std::vector<LineCase> cases = {
      {"tcdeg", {{"L32"}, {"C32"}, {"D32"}, {"E32"}, {"G32"}}, 2},
      {"q.c", {{"L4"}, {"L3"}, {"C3"}}, 2},
      {"c#d!e", {{"C+32"}, {"D-32"}, {"E32"}}, 2},
      {"+b#c", {{">"}, {">C32<"}, {"C32"}}, 3},
      {"-c!f!", {{"<"}, {"<B32>"}, {"F32"}}, 1},
      {"s3cdef", {{"L16"}, {}, {"L48", "C48"}, {"L48", "D48"}, {"L48", "L16", "E16"}, {"F16"}}, 2},
      {"0x", {{"p44"}, {"P32"}}, 2},
      {"iC z", {{"L8"}, {"C8"}, {}, {}}, 2},
      {"e#f!", {{"F32"}, {"F32"}}, 2},
      {"C#", {{"C+32"}}, 2},
      {"z?,/", {{}, {}, {}, {}}, 2},
      {"#!", {{}, {}}, 2},
      {"++++++++", Passes(8, {">"}), 7},
      {"--", {{"<"}, {"<"}}, 0},
      {"wyhd", {{"L1"}, {"L64"}, {"L2"}, {"D2"}}, 2},
  };
  for (const auto& c : cases) {
    Fixture f;
    EXPECT_EQ(f.playLine(c.line), c.passes) << "line " << c.line;
    EXPECT_EQ(f.state.octaveCounter, c.octaveAfter) << "line " << c.line;
    EXPECT_TRUE(f.tone.tones().empty() || c.line == "0x") << "line " << c.line;
  }
}

TEST(PlaySymbol, OctaveCounterStopsAtSevenFromTheFifthPlus) {
  Fixture f;
  std::vector<int> octaves;
  std::string line(8, '+');
  for (std::int32_t position = 1; position <= 8; ++position) {
    PlaySymbol(f.state, f.tone, line, position, {});
    octaves.push_back(f.state.octaveCounter);
  }
  EXPECT_EQ(octaves, (std::vector<int>{3, 4, 5, 6, 7, 7, 7, 7}));
}

TEST(PlaySymbol, SharpAtTheEndOfTheLineIsTakenAndEndsTheLine) {
  Fixture f;
  std::int32_t position = 2;
  PlaySymbol(f.state, f.tone, "dc#", position, {});
  EXPECT_EQ(position, 3);
  EXPECT_EQ(f.tone.musicStrings(), (std::vector<std::string>{"mb", "C+32"}));
}

TEST(PlaySymbol, DotsGoThroughThreeQuartersRoundedHalfToEven) {
  Fixture f;
  Passes expected;
  for (const char* length : {"L24", "L18", "L14", "L10", "L8", "L6", "L4", "L3", "L2", "L2"})
    expected.push_back({length});
  EXPECT_EQ(f.playLine(".........."), expected);

  Fixture fromQuarter;
  EXPECT_EQ(fromQuarter.playLine("q..."), (Passes{{"L4"}, {"L3"}, {"L2"}, {"L2"}}));
  Fixture fromWhole;
  EXPECT_EQ(fromWhole.playLine("w.."), (Passes{{"L1"}, {"L1"}, {"L1"}}));
}

TEST(PlaySymbol, NotesRaiseTheirMeterAndOthersDoNot) {
  Fixture f;
  f.playLine("acg");
  for (int meter = 1; meter <= kMeterCount; ++meter) {
    bool raised = meter == 1 || meter == 3 || meter == 7;
    EXPECT_EQ(f.state.meterLevels[meter], raised ? 12 : 0) << "meter " << meter;
  }
  Fixture rests;
  rests.playLine("x+.3tz");
  for (int meter = 1; meter <= kMeterCount; ++meter) EXPECT_EQ(rests.state.meterLevels[meter], 0);
}

TEST(PlaySymbol, TripletLengthOutOfRangeSoundsNothingAndTheLineGoesOn) {
  Fixture f;
  Passes passes;
  ASSERT_NO_THROW(passes = f.playLine("t3cde"));
  // The strings still carry the out-of-range number; the tone output refuses
  // them and nothing is queued for those notes.
  EXPECT_EQ(passes, (Passes{{"L32"}, {}, {"L96", "C96"}, {"L96", "D96"}, {"L96", "L32", "E32"}}));
  EXPECT_EQ(f.state.tripletCounter, -1);
  EXPECT_EQ(f.state.meterLevels[3], 12);  // the note was still played for the meters
}

TEST(PlaySymbol, TripletAtTwentyOneIsStillInRange) {
  Fixture f;
  f.state.noteLengthValue = 21;
  EXPECT_EQ(f.playLine("3c"), (Passes{{}, {"L63", "C63"}}));
  EXPECT_EQ(f.state.tripletCounter, 2);
}

TEST(PlaySymbol, ErrorsOtherThanARejectedStringStillReachTheCaller) {
  struct FailingDevice : RecordingToneOutput {
    void playMusic(std::string_view) override { throw RunTimeError(err::kDeviceIoError, "speaker"); }
  } tone;
  JukeboxState state;
  std::int32_t position = 1;
  EXPECT_THROW(PlaySymbol(state, tone, "c", position, {}), RunTimeError);
}

// A recorder whose queue drains after a given virtual time: waits advance the
// clock by their timeout, or only up to the moment the queue is empty.
class DrainingToneOutput : public RecordingToneOutput {
 public:
  explicit DrainingToneOutput(std::chrono::microseconds drainAfter) : drainAt_(drainAfter) { setPendingNotes(3); }
  bool waitForNoPendingNotes(std::chrono::microseconds timeout) override {
    ++waits;
    auto left = drainAt_ - now();
    if (left <= timeout) {
      advanceClock(left);
      setPendingNotes(0);
      return true;
    }
    advanceClock(timeout);
    return false;
  }
  int waits = 0;

 private:
  std::chrono::microseconds drainAt_;
};

TEST(PlaySymbol, RedrawsTheMetersOncePerClockTickWhileNotesArePending) {
  DrainingToneOutput tone(kClockTick * 5 + kClockTick / 2);
  JukeboxState state;
  int redraws = 0;
  std::vector<std::chrono::microseconds> redrawTimes;
  std::int32_t position = 1;
  PlaySymbol(state, tone, "c", position, [&] {
    ++redraws;
    redrawTimes.push_back(tone.now());
  });
  EXPECT_EQ(redraws, 5);
  for (int k = 0; k < redraws; ++k) EXPECT_EQ(redrawTimes[k], kClockTick * (k + 1));
  // Returned the moment the queue emptied, not at the next tick.
  EXPECT_EQ(tone.now(), kClockTick * 5 + kClockTick / 2);
  // One blocking wait per tick, no spinning in between.
  EXPECT_EQ(tone.waits, 6);
}

TEST(PlaySymbol, ReturnsAtOnceWhenNothingIsPending) {
  Fixture f;
  int redraws = 0;
  std::int32_t position = 1;
  PlaySymbol(f.state, f.tone, "c", position, [&] { ++redraws; });
  EXPECT_EQ(redraws, 0);
  EXPECT_EQ(f.tone.waitCount(), 0);
}

TEST(TranslatorRules, DrumRestIsFloorOfLengthTimesSinglePrecisionOnePointFour) {
  const std::vector<std::pair<int, int>> cases = {{32, 44}, {16, 22}, {8, 11},  {5, 6}, {10, 13},
                                                  {46, 64}, {47, 65}, {64, 89}, {1, 1}, {2, 2}};
  for (auto [length, rest] : cases) EXPECT_EQ(DrumRestLength(length), rest) << "L " << length;
}

// The length rules worked out in integers give what the double precision
// forms give, across every phase and near the edges of their range.
TEST(TranslatorRules, IntegerLengthRulesEqualTheirDoublePrecisionForms) {
  std::vector<std::int32_t> lengths;
  for (std::int32_t length = -300; length <= 300; ++length) lengths.push_back(length);
  constexpr std::int32_t kExactBelow = 1 << 29;
  for (const std::int64_t edge :
       {std::int64_t{kExactBelow}, std::int64_t{-kExactBelow}, std::int64_t{std::numeric_limits<std::int32_t>::max()},
        std::int64_t{std::numeric_limits<std::int32_t>::min()} + 8}) {
    for (std::int64_t offset = -8; offset <= 8; ++offset) {
      const std::int64_t length = edge + offset;
      if (length >= std::numeric_limits<std::int32_t>::min() && length <= std::numeric_limits<std::int32_t>::max())
        lengths.push_back(static_cast<std::int32_t>(length));
    }
  }
  // Beyond these the rest after a drum no longer fits its 32 bits.
  constexpr std::int32_t kRestFits = 1'500'000'000;
  for (const std::int32_t length : lengths) {
    EXPECT_EQ(DottedLength(length), static_cast<std::int32_t>(std::nearbyint(length - length / 4.0))) << length;
    if (length < -kRestFits || length > kRestFits) continue;
    EXPECT_EQ(DrumRestLength(length), DrumRestLengthInDoubles(length)) << length;
    EXPECT_EQ(DrumRestLength(length),
              static_cast<std::int32_t>(std::floor(static_cast<double>(length) * static_cast<double>(1.4f))))
        << length;
  }
}

TEST(TranslatorRules, NoteStringReplacesTheNotesTheToneOutputLacks) {
  EXPECT_EQ(NoteString('C', '-', 32), "<B32>");
  EXPECT_EQ(NoteString('F', '-', 8), "F8");
  EXPECT_EQ(NoteString('E', '+', 16), "F16");
  EXPECT_EQ(NoteString('B', '+', 4), ">C4<");
  EXPECT_EQ(NoteString('D', '-', 16), "D-16");
  EXPECT_EQ(NoteString('F', '+', 32), "F+32");
  EXPECT_EQ(NoteString('E', '\0', 24), "E24");
}

}  // namespace
}  // namespace melotar
