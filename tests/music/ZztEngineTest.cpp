#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "music/ZztEngine.h"

namespace melotar::zzt {
namespace {

using Kind = NoteKind;

ZztNote Tone(int frequencyHz, int ticks) { return {Kind::Tone, frequencyHz, -1, ticks}; }
ZztNote Rest(int ticks) { return {Kind::Rest, 0, -1, ticks}; }
ZztNote Drum(int drum, int ticks) { return {Kind::Drum, 0, drum, ticks}; }

std::string Describe(const std::vector<ZztNote>& notes) {
  std::string text;
  for (const ZztNote& n : notes) {
    text += n.kind == Kind::Tone   ? "tone " + std::to_string(n.tableFrequencyHz)
            : n.kind == Kind::Rest ? std::string("rest")
                                   : "drum " + std::to_string(n.drum);
    text += "/" + std::to_string(n.durationTicks) + " ";
  }
  return text;
}

struct LineCase {
  std::string line;
  std::vector<ZztNote> notes;
};

const std::vector<LineCase>& LineCases() {
  static const std::vector<LineCase> cases = {
      // Start state: octave 3, one tick; A in octave 3 is 430 Hz.
      {"a", {Tone(430, 1)}},
      {"cdefgab", {Tone(256, 1), Tone(287, 1), Tone(322, 1), Tone(341, 1), Tone(383, 1), Tone(430, 1), Tone(483, 1)}},
      // Either case; blanks and unknown letters skipped.
      {"A y Q c", {Tone(430, 1), Tone(256, 8)}},
      // Durations t s i q h w.
      {"tcscicqchcwc", {Tone(256, 1), Tone(256, 2), Tone(256, 4), Tone(256, 8), Tone(256, 16), Tone(256, 32)}},
      // Dot x3/2 and triplet /3, integer, lasting and stacking.
      {"q.cc", {Tone(256, 12), Tone(256, 12)}},
      {"q..c", {Tone(256, 18)}},
      {"i.c", {Tone(256, 6)}},
      {"q3c", {Tone(256, 2)}},
      {"h3c", {Tone(256, 5)}},
      {"w3.c", {Tone(256, 15)}},
      // t3 and s3 give 0, which counts as 256 ticks; a dot of 0 stays 0.
      {"t3c", {Tone(256, 256)}},
      {"s3x", {Rest(256)}},
      {"t3.c", {Tone(256, 256)}},
      // A 16-bit duration, of which a note keeps the low byte: 32 -> 48 -> 72
      // -> 108 -> 162 -> 243 -> 364 (a note gets 108) -> 546 (34).
      {"w.....c", {Tone(256, 243)}},
      {"w......c", {Tone(256, 108)}},
      {"w.......c", {Tone(256, 34)}},
      {"w......3c", {Tone(256, 121)}},
      {"h..........c", {Tone(256, 145)}},
      {"w........c.c", {Tone(256, 51), Tone(256, 204)}},
      // Octaves clamp at 1 and 6.
      {"++++++c", {Tone(2048, 1)}},
      {"+++b", {Tone(3866, 1)}},
      {"----c", {Tone(64, 1)}},
      {"-+c", {Tone(256, 1)}},
      // One sharp or flat after the letter; c! and b# are silent slots.
      {"c#d!", {Tone(271, 1), Tone(271, 1)}},
      {"c!", {Tone(0, 1)}},
      {"b#c", {Tone(0, 1), Tone(256, 1)}},
      {"c##", {Tone(271, 1)}},
      {"#!x", {Rest(1)}},
      // Rests and drums take the current duration; 3 is the triplet.
      {"qx", {Rest(8)}},
      {"i0129", {Drum(0, 4), Drum(1, 4), Drum(2, 4), Drum(9, 4)}},
      {"45678", {Drum(4, 1), Drum(5, 1), Drum(6, 1), Drum(7, 1), Drum(8, 1)}},
      {"", {}},
  };
  return cases;
}

TEST(ZztEngine, LinesGiveTheGamesTicksAndFrequencies) {
  for (const LineCase& c : LineCases()) {
    const auto notes = ParseZztLine(c.line);
    EXPECT_EQ(Describe(notes), Describe(c.notes)) << "line \"" << c.line << "\"";
  }
}

TEST(ZztEngine, NothingCarriesOverFromTheLineBefore) {
  ParseZztLine("+++q.");
  EXPECT_EQ(Describe(ParseZztLine("a")), Describe({Tone(430, 1)}));
}

// A line handed over in pieces gives the notes of the whole line, also where
// a note and its accidental lie in two pieces, and a note at the very end.
TEST(ZztEngine, ALineInPiecesGivesTheNotesOfTheWholeLine) {
  for (const std::string line : {"", "c", "c#", "c!", "qc#d!e.3f+g-x1y.3+-ab#c!s..q3i", "tc#d#e#f#g#a#b#c"}) {
    for (const std::size_t pieceBytes : {1, 2, 3, 7}) {
      std::vector<ZztNote> notes;
      ZztLineParser parser;
      for (std::size_t at = 0; at < line.size(); at += pieceBytes) parser.feed(line.substr(at, pieceBytes), notes);
      parser.finish(notes);
      EXPECT_EQ(Describe(notes), Describe(ParseZztLine(line))) << line << " in pieces of " << pieceBytes;
    }
  }
  EXPECT_EQ(Describe(ParseZztLine("c#d")), Describe({Tone(PitchTableHz(3, 1), 1), Tone(PitchTableHz(3, 2), 1)}));
}

std::int64_t CountTicksInPieces(std::string_view line, std::size_t pieceBytes) {
  ZztTickCounter counter;
  for (std::size_t at = 0; at < line.size(); at += pieceBytes) counter.feed(line.substr(at, pieceBytes));
  return counter.ticks();
}

// The ticks counted without making notes are the ticks of the notes, in
// pieces of any size: on the table of lines, and on random lines of every
// byte, most of them symbols.
TEST(ZztEngine, TicksCountedInPiecesAreTheTicksOfTheNotes) {
  for (const LineCase& c : LineCases()) {
    for (const std::size_t pieceBytes : {1, 2, 3, 1000}) {
      EXPECT_EQ(CountTicksInPieces(c.line, pieceBytes), TotalTicks(c.notes))
          << "line \"" << c.line << "\" in pieces of " << pieceBytes;
    }
  }
  const std::string symbols = "tsiqhwTSIQHW.3+-abcdefgABCDEFGxX0123456789#! ";
  std::mt19937 random(25);
  std::uniform_int_distribution<int> length(0, 60);
  std::uniform_int_distribution<std::size_t> symbol(0, symbols.size() - 1);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::uniform_int_distribution<std::size_t> pieceBytes(1, 8);
  for (int k = 0; k < 3000; ++k) {
    std::string line;
    for (int n = length(random); n > 0; --n) {
      line += k % 4 == 0 ? static_cast<char>(anyByte(random)) : symbols[symbol(random)];
    }
    const std::size_t bytes = pieceBytes(random);
    ASSERT_EQ(CountTicksInPieces(line, bytes), TotalTicks(ParseZztLine(line)))
        << "line \"" << line << "\" in pieces of " << bytes;
  }
}

TEST(ZztEngine, PitchTableMatchesTheDumpedRowsAndUnusedSlotsAreSilent) {
  const std::vector<int> octave1 = {64, 67, 71, 76, 80, 85, 90, 95, 101, 107, 114, 120};
  const std::vector<int> octave6 = {2048, 2169, 2298, 2435, 2580, 2733, 2896, 3068, 3250, 3444, 3649, 3866};
  for (int semitone = 0; semitone < 12; ++semitone) {
    EXPECT_EQ(PitchTableHz(1, semitone), octave1[semitone]);
    EXPECT_EQ(PitchTableHz(6, semitone), octave6[semitone]);
  }
  // The Cs that floating point gets wrong.
  EXPECT_EQ(PitchTableHz(3, 0), 256);
  EXPECT_EQ(PitchTableHz(4, 0), 512);
  EXPECT_EQ(PitchTableHz(6, 0), 2048);
  EXPECT_EQ(PitchTableHz(3, -1), 0);
  EXPECT_EQ(PitchTableHz(3, 12), 0);
}

TEST(ZztEngine, SpeakerFrequencyFollowsTheIntegerTimerDivisor) {
  struct Case {
    int tableHz;
    double speakerHz;
  };
  const std::vector<Case> cases = {
      {430, 1193182.0 / 2774},  // 1193181 div 430
      {256, 1193182.0 / 4660}, {3866, 1193182.0 / 308}, {8000, 1193182.0 / 149}, {0, 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(SpeakerFrequencyHz(c.tableHz), c.speakerHz) << c.tableHz;
}

TEST(ZztEngine, DrumsHaveTheirValuesThenSilence) {
  struct Case {
    int drum;
    std::size_t count;
    int first;
    int last;
  };
  const std::vector<Case> cases = {{0, 1, 3200, 3200}, {1, 14, 1100, 2400}, {2, 14, 4800, 4800},
                                   {4, 14, 500, 606},  {5, 14, 1600, 1722}, {6, 14, 2200, 1760},
                                   {7, 14, 688, 532},  {8, 14, 1207, 1327}, {9, 14, 378, 426}};
  for (const Case& c : cases) {
    const auto values = DrumFrequenciesHz(c.drum);
    ASSERT_EQ(values.size(), c.count) << "drum " << c.drum;
    EXPECT_EQ(values.front(), c.first) << "drum " << c.drum;
    EXPECT_EQ(values.back(), c.last) << "drum " << c.drum;
  }
  EXPECT_TRUE(DrumFrequenciesHz(3).empty());

  const std::vector<ZztNote> notes = {Drum(1, 8)};
  const auto segments = ZztSegments(notes);
  ASSERT_EQ(segments.size(), 15u);
  double totalSeconds = 0;
  for (std::size_t i = 0; i < 14; ++i) {
    EXPECT_DOUBLE_EQ(segments[i].durationSeconds, 0.001);
    EXPECT_DOUBLE_EQ(segments[i].frequencyHz, SpeakerFrequencyHz(1100 + 100 * static_cast<int>(i)));
  }
  EXPECT_EQ(segments.back().frequencyHz, 0);
  for (const auto& s : segments) totalSeconds += s.durationSeconds;
  EXPECT_NEAR(totalSeconds, 8 * kTickSeconds, 1e-12);
}

TEST(ZztEngine, NotesAreLegatoAndAQuarterIs439Ms) {
  const auto notes = ParseZztLine("qcxd");
  EXPECT_EQ(TotalTicks(notes), 24);
  const auto segments = ZztSegments(notes);
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_NEAR(segments[0].durationSeconds * 1000, 439.4, 0.05);
  EXPECT_DOUBLE_EQ(segments[0].frequencyHz, SpeakerFrequencyHz(256));
  EXPECT_EQ(segments[1].frequencyHz, 0);
  EXPECT_DOUBLE_EQ(segments[2].frequencyHz, SpeakerFrequencyHz(287));
}

}  // namespace
}  // namespace melotar::zzt
