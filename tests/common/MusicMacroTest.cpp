/*
 * Pins down how music macro text turns into timed tone entries, from the pitch and duration
 * arithmetic up to whole texts and their faults. The parser hands each command's entries to a
 * callback as it goes, while tempo, length, octave and articulation live in a settings object that
 * the caller may pass on to the next text. A note's length becomes units, dots lengthen those,
 * articulation splits them into tone and gap, and only then are the parts turned into ticks. A
 * fault throws but takes back neither the entries handed over nor the settings changed before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/MusicMacro.h"
#include "common/RunTimeError.h"

namespace melotar {
namespace {

// First field of a ToneEntry. Rests carry kNote too, with 0 Hz; kGap marks only the silence that
// articulation cuts from the end of a note.
constexpr bool kNote = true;
constexpr bool kGap = false;

// Entries are returned only when the whole text parses; on a fault the exception discards them, so
// the fault tests collect through a callback of their own.
std::vector<ToneEntry> parse(std::string_view text, MusicSettings& settings) {
  std::vector<ToneEntry> entries;
  parseMusicMacro(text, settings, [&](std::span<const ToneEntry> command) {
    entries.insert(entries.end(), command.begin(), command.end());
  });
  return entries;
}

// Starts from the default settings: tempo 120, length 4, octave 4, normal articulation. A plain C
// therefore gives 1047 Hz for 262 ticks and a gap of 37.
std::vector<ToneEntry> parse(std::string_view text) {
  MusicSettings settings;
  return parse(text, settings);
}

TEST(PitchTest, ShiftsTheTopOctaveAndRoundsByTheLastBitOut) {
  struct Case {
    int octave, semitone, hz;
  };
  // Each octave below 6 halves the top octave's frequency once more, and the last bit shifted out
  // is added back. C is 4186 in octave 6; two shifts give 1046 with a 1 shifted out, so 1047. Six
  // shifts give 65 with a 0 shifted out, so 65.
  const Case cases[] = {
      {6, 0, 4186}, {6, 11, 7902}, {4, 0, 1047}, {4, 1, 1109}, {4, 3, 1245},
      {2, 0, 262},  {2, 9, 440},   {0, 0, 65},   {3, 0, 523},  {0, 11, 123},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pitchHz(c.octave, c.semitone), c.hz) << "octave " << c.octave << " semitone " << c.semitone;
}

// Units are 96000 / (tempo * length), cut to a whole number: 96000 / (137 * 32) is 21. A unit is
// one and a half ticks, also cut, so 175 units make 262 ticks.
TEST(DurationTest, UnitsTicksAndDots) {
  EXPECT_EQ(unitsForLength(120, 4), 200);
  EXPECT_EQ(unitsForLength(137, 32), 21);
  EXPECT_EQ(unitsForLength(32, 1), 3000);
  EXPECT_EQ(unitsForLength(255, 64), 5);
  EXPECT_EQ(ticksForUnits(175), 262);
  EXPECT_EQ(ticksForUnits(25), 37);
  EXPECT_EQ(ticksForUnits(65535), 65535);  // capped
  EXPECT_EQ(addDots(100, 1), 150);
  EXPECT_EQ(addDots(21, 2), 21 + 10 + 5);  // integer halving of the addition
  EXPECT_EQ(addDots(200, 3), 375);
  EXPECT_EQ(addDots(40000, 1), 60000);
  EXPECT_THROW(addDots(40000, 2), RunTimeError);  // 70000 is past 65535
}

// One unit is too short to split: 7/8 or 3/4 of it truncates to 0, and so does the gap. The tone
// is raised to 1 so that the note still sounds.
TEST(NotePartsTest, ToneOfZeroBecomesOneAndGapOfZeroIsLeftOut) {
  auto one = noteParts(440, 1, Articulation::Normal);
  ASSERT_EQ(one.count, 1);
  EXPECT_EQ(one.entries[0], (ToneEntry{kNote, 1, 440}));
  auto staccato = noteParts(440, 1, Articulation::Staccato);
  ASSERT_EQ(staccato.count, 1);
  EXPECT_EQ(staccato.entries[0].ticks, 1);
}

struct ParseCase {
  std::string text;
  std::vector<ToneEntry> entries;
};

TEST(MusicMacroTest, NotesRestsAndArticulation) {
  // Tone and gap are truncated separately, so they may add up to less than the note. Normal plays
  // 7/8 and rests 1/8: 150 units give 131 and 18, hence 196 and 27 ticks. Staccato splits 200
  // units into 150 and 50, and legato leaves no gap. N counts semitones from 1 at octave 0, so N37
  // is C of octave 3.
  const ParseCase cases[] = {
      {"C", {{kNote, 262, 1047}, {kGap, 37, 0}}},
      {"O2MLA", {{kNote, 300, 440}}},
      {"O0 C", {{kNote, 262, 65}, {kGap, 37, 0}}},
      {"L8C.", {{kNote, 196, 1047}, {kGap, 27, 0}}},  // 150 units: 131 + 18
      {"ML L8C.", {{kNote, 225, 1047}}},
      {"MSC", {{kNote, 225, 1047}, {kGap, 75, 0}}},
      {"P0", {}},
      {"P0..", {}},
      {"P4", {{kNote, 300, 0}}},
      {"L8P4.", {{kNote, 450, 0}}},
      {"N0", {{kNote, 300, 0}}},
      {"L16N0", {{kNote, 75, 0}}},
      {"N1", {{kNote, 262, 65}, {kGap, 37, 0}}},
      {"N84", {{kNote, 262, 7902}, {kGap, 37, 0}}},
      {"O1N37", {{kNote, 262, 523}, {kGap, 37, 0}}},  // N leaves the octave alone...
      {"O1N37C", {{kNote, 262, 523}, {kGap, 37, 0}, {kNote, 262, 131}, {kGap, 37, 0}}},
      {"T255L64C", {{kNote, 6, 1047}}},  // 5 units: tone 4, gap 0 left out
      {"T32L1C", {{kNote, 3937, 1047}, {kGap, 562, 0}}},
      {"C#", {{kNote, 262, 1109}, {kGap, 37, 0}}},
      {"C+", {{kNote, 262, 1109}, {kGap, 37, 0}}},
      {"D-", {{kNote, 262, 1109}, {kGap, 37, 0}}},
      {"C0", {{kNote, 262, 1047}, {kGap, 37, 0}}},  // 0 = noteLength
      {"mfmno2l32t137C32", {{kNote, 27, 262}, {kGap, 3, 0}}},
      {"c 3\t2", {{kNote, 31, 1047}, {kGap, 4, 0}}},
      {" m l o 2 a ", {{kNote, 300, 440}}},
      {"L8;C", {{kNote, 130, 1047}, {kGap, 18, 0}}},
      {"C8;.", {{kNote, 196, 1047}, {kGap, 27, 0}}},
      {"L260C", {{kNote, 262, 1047}, {kGap, 37, 0}}},  // low 8 bits: L4
      {"O6>>C", {{kNote, 262, 4186}, {kGap, 37, 0}}},
      {"O0<<C", {{kNote, 262, 65}, {kGap, 37, 0}}},
      {"MLL4C...", {{kNote, 562, 1047}}},
      {"<B32>", {{kNote, 31, 988}, {kGap, 4, 0}}},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(parse(c.text), c.entries) << c.text;
}

TEST(MusicMacroTest, SettingsPersistAndModesSwitch) {
  MusicSettings settings;
  parse("T200L16O2MSMB", settings);
  EXPECT_EQ(settings, (MusicSettings{200, 16, 2, Articulation::Staccato, true}));
  parse("mlmf", settings);
  EXPECT_EQ(settings.articulation, Articulation::Legato);
  EXPECT_FALSE(settings.background);
  parse("T32T255", settings);
  EXPECT_EQ(settings.tempo, 255);
  parse("C16", settings);  // a length after a note holds for that note only
  EXPECT_EQ(settings.noteLength, 16);
}

struct ErrorCase {
  std::string text;
  std::vector<ToneEntry> queuedBeforeFault;
};

TEST(MusicMacroTest, ErrorsKeepWhatCameBefore) {
  const std::vector<ToneEntry> c = {{kNote, 262, 1047}, {kGap, 37, 0}};
  // A note is queued only once its sharp, length and dots are accepted: C65 queues nothing, while
  // C..X queues the dotted note before X faults. L123456 faults although its low 8 bits are 64, a
  // valid length.
  const ErrorCase cases[] = {
      {"X", {}},       {"CX", c},   {"3", {}},
      {"C;", c},       {"#", {}},   {"+", {}},
      {"-", {}},       {".", {}},   {"C#D#E#", {{kNote, 262, 1109}, {kGap, 37, 0}, {kNote, 262, 1245}, {kGap, 37, 0}}},
      {"B+", {}},      {"C-", {}},  {"F-", {}},
      {"CB#", c},      {"L", {}},   {"LC", {}},
      {"N", {}},       {"O", {}},   {"P", {}},
      {"T", {}},       {"L0", {}},  {"L65", {}},
      {"O7", {}},      {"T31", {}}, {"T256", {}},
      {"N85", {}},     {"P65", {}}, {"C65", {}},
      {"L123456", {}}, {"L4.", {}}, {"M", {}},
      {"MX", {}},      {"CM", c},   {"C..X", {{kNote, 459, 1047}, {kGap, 64, 0}}},
  };
  for (const ErrorCase& e : cases) {
    std::vector<ToneEntry> queued;
    MusicSettings settings;
    try {
      parseMusicMacro(e.text, settings, [&](std::span<const ToneEntry> command) {
        queued.insert(queued.end(), command.begin(), command.end());
      });
      // Reached only when nothing was thrown.
      ADD_FAILURE() << e.text << " was accepted";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), 5) << e.text;
    }
    EXPECT_EQ(queued, e.queuedBeforeFault) << e.text;
  }
}

TEST(MusicMacroTest, SettingsBeforeAFaultStay) {
  MusicSettings settings;
  // T40 stands after the fault and is never applied, so the tempo stays 200.
  EXPECT_THROW(parse("T200 O3 L8 MS MB X T40", settings), RunTimeError);
  EXPECT_EQ(settings, (MusicSettings{200, 8, 3, Articulation::Staccato, true}));
  // Commands take the low 8 bits of a number: 300 is tempo 44, 256 is 0.
  MusicSettings lowBits;
  parse("T300", lowBits);
  EXPECT_EQ(lowBits.tempo, 44);
  EXPECT_THROW(parse("L256", lowBits), RunTimeError);
  // The refused length leaves the default in place.
  EXPECT_EQ(lowBits.noteLength, 4);
}

// A tone output starts playing once after the entries of a text, and also
// when a fault ends the text after something was queued; never for a text
// that queued nothing.
TEST(ParseMusicMacroAndStartTest, StartsOnceWhenAnythingWasQueuedAlsoOnAFault) {
  // Counts entries, not notes: "cx" queues two for its one note, tone and gap, while legato
  // "mlcde" queues one per note.
  const struct {
    std::string_view text;
    std::size_t entries;
    int starts;
    bool faults;
  } cases[] = {
      {"mlcde", 3, 1, false}, {"t200o3", 0, 0, false}, {"", 0, 0, false},   {"mlc x", 1, 1, true},
      {"cx", 2, 1, true},     {"x", 0, 0, true},       {"o3x", 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    MusicSettings settings;
    std::vector<ToneEntry> queued;
    int starts = 0;
    // Taken inside the start callback, since the final count alone could not show that the start
    // came after the last entry.
    std::size_t queuedAtStart = 0;
    bool faulted = false;
    try {
      ParseMusicMacroAndStart(
          c.text, settings,
          [&](std::span<const ToneEntry> entries) { queued.insert(queued.end(), entries.begin(), entries.end()); },
          [&] {
            ++starts;
            queuedAtStart = queued.size();
          });
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), err::kIllegalFunctionCall);
      faulted = true;
    }
    EXPECT_EQ(faulted, c.faults);
    EXPECT_EQ(queued.size(), c.entries);
    EXPECT_EQ(starts, c.starts);
    if (starts > 0) {
      EXPECT_EQ(queuedAtStart, c.entries);  // after the entries, not before
    }
  }
}

}  // namespace
}  // namespace melotar
