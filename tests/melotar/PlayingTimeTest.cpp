// Playing times and what sounded when, summed from the queued notes
// (TimingToneOutput) against the virtual clock, which runs every playback tick: both translators, a table of
// lines that covers every kind of symbol, random lines, and the tone output's
// own calls in random order. Jukebox's times from its note lengths alone
// (JukeboxTimer) go through the same tables and random songs.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RandomMusicLines.h"
#include "common/RunTimeError.h"
#include "melotar/SongPlayback.h"
#include "music/Drums.h"
#include "music/JukeboxTimer.h"
#include "music/NotationTranslator.h"
#include "music/SongNavigation.h"
#include "sound/QueuedToneOutput.h"
#include "sound/TimingToneOutput.h"
#include "sound/VirtualClockSpeaker.h"

namespace melotar {
namespace {

using melotar::testing::RandomMusicLine;

// A song: its lines, and whether Repeat All's rest before the next song follows.
struct Song {
  std::vector<std::string> lines;
  bool restAfter = false;
};

// When the sound ends, where the clock stands, and what sounded when.
struct Timing {
  std::int64_t endTick = 0;
  std::int64_t elapsedTicks = 0;
  std::vector<SoundSegment> segments;
  bool operator==(const Timing&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Timing& timing) {
  out << "end tick " << timing.endTick << ", clock at " << timing.elapsedTicks << ", " << timing.segments.size()
      << " segments:";
  for (std::size_t i = 0; i < timing.segments.size() && i < 40; ++i) {
    const SoundSegment& s = timing.segments[i];
    out << " " << s.frequencyHz << "@" << s.startTick << "+" << s.durationTicks;
  }
  return out;
}

SoundSegment SegmentOf(const ToneStretch& stretch) {
  return SoundSegment{stretch.frequencyHz, stretch.startTick, stretch.durationTicks};
}

void PlaySongs(const std::vector<Song>& songs, Translator translator, ToneOutput& tone) {
  for (const Song& song : songs) {
    TranslatorState state;
    LoadDrumTable(state.drumTable);
    for (const std::string& line : song.lines) {
      if (translator == Translator::Notedesk) {
        PlayLineAsNotedesk(tone, line);
      } else {
        PlayLineAsJukebox(state, tone, line);
      }
    }
    if (song.restAfter) tone.playMusic(kSongGapRest);
  }
}

Timing OnTheVirtualClock(const std::vector<Song>& songs, Translator translator) {
  Timing timing;
  VirtualClockSpeaker speaker;
  speaker.handSegmentsTo([&](const SoundSegment& segment) { timing.segments.push_back(segment); });
  QueuedToneOutput tone(speaker);
  PlaySongs(songs, translator, tone);
  speaker.runUntilIdle();
  speaker.flushSegment();
  timing.endTick = speaker.segmentsEndTick();
  timing.elapsedTicks = speaker.elapsedTicks();
  return timing;
}

Timing Computed(const std::vector<Song>& songs, Translator translator) {
  Timing timing;
  TimingToneOutput tone([&](const ToneStretch& stretch) { timing.segments.push_back(SegmentOf(stretch)); });
  PlaySongs(songs, translator, tone);
  tone.runUntilIdle();
  timing.endTick = tone.soundEndTick();
  timing.elapsedTicks = tone.elapsedTicks();
  return timing;
}

// Jukebox's songs timed by JukeboxTimer, whose stretches are handed on as
// they are queued; without a receiver for the stretches (as info times them)
// only the ticks are kept.
Timing Timed(const std::vector<Song>& songs, bool keepStretches = true) {
  Timing timing;
  JukeboxTimer::StretchEnded keep = [&](const ToneStretch& stretch) { timing.segments.push_back(SegmentOf(stretch)); };
  JukeboxTimer timer(keepStretches ? keep : JukeboxTimer::StretchEnded{});
  for (const Song& song : songs) {
    TranslatorState state;
    LoadDrumTable(state.drumTable);
    for (const std::string& line : song.lines) PlayLineAsJukebox(state, timer, line);
    if (song.restAfter) timer.playMusic(kSongGapRest);
  }
  timing.endTick = timer.soundEndTick();
  timing.elapsedTicks = timer.elapsedTicks();
  return timing;
}

// The virtual clock's timing without what sounded when.
Timing TicksOnly(Timing timing) {
  timing.segments.clear();
  return timing;
}

const std::vector<Translator> kTranslators = {Translator::Jukebox, Translator::Notedesk};

TEST(PlayingTime, ComputedEqualsTheVirtualClockOnATableOfSongs) {
  const std::vector<std::vector<Song>> cases = {
      {},                                           // nothing played
      {{{""}}},                                     // an empty line: the reset string only
      {{{}}, {{"c"}}},                              // an empty song, then a note
      {{{"cdefgab"}}},                              // notes at the line-start length
      {{{"tcsdieqfhgwayb"}}},                       // every length letter
      {{{"c#d!e#f!b#c!"}}},                         // sharps and flats, the replaced ones too
      {{{"q.c..d...e"}}},                           // dots on dots
      {{{"3cde3fg"}}},                              // triplets, one cut short by the line end
      {{{"+c+c+c+c+c+c+c+c-c-c-c-c-c-c-c-c"}}},     // octaves past both ends
      {{{"x", "qx", "cx"}}},                        // rests, one at a line's end
      {{{"0124567899"}}},                           // every drum
      {{{"w0", "y1", "h.3"}}},                      // drums with long and dotted rests
      {{{"z?* !#"}}},                               // symbols that play nothing
      {{{"yc" + std::string(200, 'c')}}},           // more short notes than the queue holds
      {{{"cde"}, true}, {{"fga"}, true}, {{"b"}}},  // Repeat All's rest between songs
      {{{}, true}, {{}, true}, {{"c"}}},            // rests after empty songs
      {{{"QC.E3GAB+C-0X"}}},                        // capitals
  };
  for (const Translator translator : kTranslators) {
    for (const auto& songs : cases) {
      std::string name;
      for (const Song& song : songs)
        for (const std::string& line : song.lines) name += "[" + line + "]";
      const Timing expected = OnTheVirtualClock(songs, translator);
      EXPECT_EQ(Computed(songs, translator), expected) << TranslatorName(translator) << " " << name;
      if (translator == Translator::Jukebox) {
        EXPECT_EQ(Timed(songs), expected) << "from note lengths " << name;
        EXPECT_EQ(Timed(songs, false), TicksOnly(expected)) << "from note lengths, ticks only " << name;
      }
    }
  }
}

TEST(PlayingTime, ComputedEqualsTheVirtualClockOnRandomSongs) {
  std::mt19937 random(20251);
  std::uniform_int_distribution<int> lineCount(0, 4);
  std::bernoulli_distribution restAfter(0.3);
  for (const Translator translator : kTranslators) {
    for (int trial = 0; trial < 1000; ++trial) {
      std::vector<Song> songs(2);
      for (Song& song : songs) {
        for (int i = lineCount(random); i > 0; --i) song.lines.push_back(RandomMusicLine(random));
        song.restAfter = restAfter(random);
      }
      const Timing expected = OnTheVirtualClock(songs, translator);
      const Timing computed = Computed(songs, translator);
      if (computed != expected) {
        std::string text;
        for (const Song& song : songs)
          for (const std::string& line : song.lines) text += "[" + line + "]";
        FAIL() << TranslatorName(translator) << " " << text << ": computed " << computed << ", virtual clock "
               << expected;
      }
      if (translator == Translator::Jukebox) {
        const Timing timed = Timed(songs);
        if (timed != expected || Timed(songs, false) != TicksOnly(expected)) {
          std::string text;
          for (const Song& song : songs)
            for (const std::string& line : song.lines) text += "[" + line + "]";
          FAIL() << text << ": from note lengths " << timed << ", virtual clock " << expected;
        }
      }
    }
  }
}

// The tone output's calls in any order (foreground and background strings,
// tones, the silencing tone, waits with timeouts) leave both at the same time
// after every call, and fail alike.
TEST(PlayingTime, TheToneOutputsAgreeCallByCall) {
  const std::vector<std::string> strings = {
      "mb",  "mf",      "ml",   "ms",  "mn",
      "l64", "l1",      "t255", "t32", "c",
      "p4",  "cdefgab", "o6b",  "o0c", "l64cccccccccccccccccccccccccccccccccccccccc",
      "p65", "c.",      "n0",   "n84", "x"};
  std::mt19937 random(77);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<std::size_t> which(0, strings.size() - 1);
  std::uniform_int_distribution<int> timeoutUs(0, 200000);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<SoundSegment> referenceSegments;
    std::vector<SoundSegment> computedSegments;
    VirtualClockSpeaker speaker;
    speaker.handSegmentsTo([&](const SoundSegment& segment) { referenceSegments.push_back(segment); });
    QueuedToneOutput reference(speaker);
    TimingToneOutput computed([&](const ToneStretch& stretch) { computedSegments.push_back(SegmentOf(stretch)); });
    std::string history;
    for (int call = 0; call < 60; ++call) {
      const int k = kind(random);
      bool referenceFailed = false;
      bool computedFailed = false;
      const auto both = [&](const auto& action) {
        try {
          action(static_cast<ToneOutput&>(reference));
        } catch (const RunTimeError&) {
          referenceFailed = true;
        }
        try {
          action(static_cast<ToneOutput&>(computed));
        } catch (const RunTimeError&) {
          computedFailed = true;
        }
      };
      if (k < 6) {
        const std::string text = strings[which(random)];
        history += " play(" + text + ")";
        both([&](ToneOutput& tone) { tone.playMusic(text); });
      } else if (k < 8) {
        const int frequencyHz = k == 6 ? 440 : 0;
        const float ticks = static_cast<float>(timeoutUs(random) % 40) / 4.0f;
        history += " tone(" + std::to_string(frequencyHz) + "," + std::to_string(ticks) + ")";
        both([&](ToneOutput& tone) { tone.playTone(frequencyHz, ticks); });
      } else {
        const std::chrono::microseconds timeout(timeoutUs(random));
        history += " wait(" + std::to_string(timeout.count()) + ")";
        both([&](ToneOutput& tone) { tone.waitForNoPendingNotes(timeout); });
      }
      ASSERT_EQ(computedFailed, referenceFailed) << history;
      ASSERT_EQ(computed.now(), reference.now()) << history;
      ASSERT_EQ(computed.pendingNotes(), reference.pendingNotes()) << history;
      ASSERT_EQ(computed.settings(), reference.settings()) << history;
    }
    speaker.runUntilIdle();
    speaker.flushSegment();
    computed.runUntilIdle();
    ASSERT_TRUE(computedSegments == referenceSegments) << history;
    ASSERT_EQ(computed.soundEndTick(), speaker.segmentsEndTick()) << history;
    ASSERT_EQ(computed.elapsedTicks(), speaker.elapsedTicks()) << history;
  }
}

bool SameNotation(const TranslatorState& a, const TranslatorState& b) {
  return a.noteLengthValue == b.noteLengthValue && a.octaveCounter == b.octaveCounter &&
         a.tripletCounter == b.tripletCounter && a.meterLevels == b.meterLevels;
}

// The virtual clock's tone output and two timers, driven alike: one hands
// on its stretches, symbol by symbol; the other keeps only the sum and plays
// each line's symbols in one run, as info does.
struct SideBySide {
  std::vector<SoundSegment> referenceSegments;
  std::vector<SoundSegment> timedSegments;
  VirtualClockSpeaker speaker;
  QueuedToneOutput tone{speaker};
  JukeboxTimer timer{[this](const ToneStretch& stretch) { timedSegments.push_back(SegmentOf(stretch)); }};
  JukeboxTimer bare;
  TranslatorState onTone;
  TranslatorState onTimer;
  TranslatorState onBare;

  struct Failed {
    bool tone = false;
    bool timer = false;
    bool bare = false;
    bool operator==(const Failed&) const = default;
  };

  SideBySide() {
    speaker.handSegmentsTo([this](const SoundSegment& segment) { referenceSegments.push_back(segment); });
    LoadDrumTable(onTone.drumTable);
    LoadDrumTable(onTimer.drumTable);
    LoadDrumTable(onBare.drumTable);
  }
  void startLine() {
    StartMusicLine(onTone, tone);
    timer.startLine(onTimer);
    bare.startLine(onBare);
  }
  // Plays `line`'s symbols without a line start; which failed.
  Failed symbols(std::string_view line) {
    Failed failed;
    const auto length = static_cast<std::int32_t>(line.size());
    try {
      bare.playSymbols(onBare, line, 1, length);
    } catch (const RunTimeError&) {
      failed.bare = true;
    }
    for (std::int32_t position = 1; position <= length; ++position) {
      std::int32_t timerPosition = position;
      try {
        PlaySymbol(onTone, tone, line, position, {});
      } catch (const RunTimeError&) {
        failed.tone = true;
      }
      try {
        timer.playSymbol(onTimer, line, timerPosition);
      } catch (const RunTimeError&) {
        failed.timer = true;
      }
      if (failed.tone || failed.timer || timerPosition != position) return failed;
    }
    return failed;
  }
  // Whether the timers' settings and notation state are the tone output's.
  bool agree() const {
    return timer.settings() == tone.settings() && bare.settings() == tone.settings() && SameNotation(onTimer, onTone) &&
           SameNotation(onBare, onTone);
  }
  void finish() {
    speaker.runUntilIdle();
    speaker.flushSegment();
  }
};

// Whatever comes between the symbols (strings that change the tempo or the
// articulation, symbols before any line start, strings the tone output
// refuses, length values no symbol sets, whose numbers keep only their low
// 8 bits), the timer plays what the tone output plays: the same stretches,
// settings and notation state, and the same failures.
TEST(PlayingTime, NoteLengthsAgreeWithTheToneOutputStepByStep) {
  const std::vector<std::string> strings = {"t200", "t32", "ml",  "ms", "mn",  "mf",   "mb", "p2",
                                            "o6",   "o0",  "l8c", "c#", "p65", "t137", "x",  "l1"};
  std::mt19937 random(4242);
  const std::vector<std::int32_t> oddLengths = {0, 86, 300, 1000, -4};
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_int_distribution<std::size_t> which(0, strings.size() - 1);
  std::uniform_int_distribution<std::size_t> whichLength(0, oddLengths.size() - 1);
  for (int trial = 0; trial < 300; ++trial) {
    SideBySide both;
    std::string history;
    for (int step = 0; step < 12; ++step) {
      const int k = kind(random);
      if (k == 0) {
        history += " start";
        both.startLine();
      } else if (k == 1) {
        const std::string line = RandomMusicLine(random);
        history += " [" + line + "]";
        const SideBySide::Failed failed = both.symbols(line);
        ASSERT_EQ(failed.timer, failed.tone) << history;
        ASSERT_EQ(failed.bare, failed.tone) << history;
      } else if (k == 2) {
        const std::int32_t length = oddLengths[whichLength(random)];
        history += " length=" + std::to_string(length);
        both.onTone.noteLengthValue = length;
        both.onTimer.noteLengthValue = length;
        both.onBare.noteLengthValue = length;
      } else {
        const std::string& text = strings[which(random)];
        history += " play(" + text + ")";
        SideBySide::Failed failed;
        const auto play = [&](auto& output, bool& outputFailed) {
          try {
            output.playMusic(text);
          } catch (const RunTimeError&) {
            outputFailed = true;
          }
        };
        play(both.tone, failed.tone);
        play(both.timer, failed.timer);
        play(both.bare, failed.bare);
        ASSERT_EQ(failed.timer, failed.tone) << history;
        ASSERT_EQ(failed.bare, failed.tone) << history;
      }
      ASSERT_TRUE(both.agree()) << history;
    }
    both.finish();
    ASSERT_TRUE(both.timedSegments == both.referenceSegments) << history;
    ASSERT_EQ(both.timer.soundEndTick(), both.speaker.segmentsEndTick()) << history;
    ASSERT_EQ(both.timer.elapsedTicks(), both.speaker.elapsedTicks()) << history;
    ASSERT_EQ(both.bare.soundEndTick(), both.speaker.segmentsEndTick()) << history;
    ASSERT_EQ(both.bare.elapsedTicks(), both.speaker.elapsedTicks()) << history;
  }
}

// Lines whose every symbol leaves a mark on the settings or the notation
// state: triplets too long to play on the notes that move the octave before
// their length is read, octaves at both ends, dots, drums, accidentals at
// the line's end, capitals.
TEST(PlayingTime, NoteLengthsAgreeWithTheToneOutputOnATableOfLines) {
  const std::vector<std::string> lines = {
      "3c!c!c!c!",   "3b#b#b#b#", "y3c!b#e#f!",   "------3c!c!",
      "++++++3b#b#", "3qc!c!c!",  "q.c..d...e!",  "0124567899",
      "w0y1h.3",     "cdefgab#",  "c#d!e#f!b#c!", "QC.E3GAB+C-0X",
      "3-c!+b#",     "i3c3d3e",   "x3x0",         "+c+c+c+c+c+c+c+c-c-c-c-c-c-c-c-c-c"};
  for (const std::string& line : lines) {
    SideBySide both;
    both.startLine();
    EXPECT_TRUE(both.symbols(line) == SideBySide::Failed{}) << line;
    EXPECT_TRUE(both.agree()) << line;
    both.finish();
    EXPECT_TRUE(both.timedSegments == both.referenceSegments) << line;
    EXPECT_EQ(both.bare.soundEndTick(), both.speaker.segmentsEndTick()) << line;
    EXPECT_EQ(both.timer.soundEndTick(), both.speaker.segmentsEndTick()) << line;
  }
}

// A drum tone the tone output refuses ends the symbol with an error on both,
// after the same steps have sounded.
TEST(PlayingTime, NoteLengthsStopAtARefusedDrumToneAsTheToneOutputDoes) {
  for (const int refusedHz : {20, 40000}) {
    SideBySide both;
    for (TranslatorState* state : {&both.onTone, &both.onTimer, &both.onBare})
      state->drumTable.at(1, 4) = static_cast<std::int16_t>(refusedHz);
    both.startLine();
    EXPECT_TRUE(both.symbols("c0") == (SideBySide::Failed{true, true, true})) << refusedHz;
    both.finish();
    EXPECT_EQ(both.timedSegments.size(), 5u) << "the note, its gap and three drum steps";
    EXPECT_TRUE(both.timedSegments == both.referenceSegments) << refusedHz;
    EXPECT_EQ(both.timer.soundEndTick(), both.speaker.segmentsEndTick()) << refusedHz;
    EXPECT_EQ(both.bare.soundEndTick(), both.speaker.segmentsEndTick()) << refusedHz;
  }
}

// What info reports for a song is the computed time of its lines.
TEST(PlayingTime, JukeboxSecondsAreTheComputedTicks) {
  CollectionPlayState state;
  LoadDrumTable(state.drumTable);
  const std::vector<std::string> lines = {"qcdefg", "h0x"};
  const Timing clock = OnTheVirtualClock({{lines}}, Translator::Jukebox);
  EXPECT_GT(clock.endTick, 0);
  EXPECT_DOUBLE_EQ(JukeboxLinesPlayingSeconds(state, lines), PlaybackTicksToSeconds(clock.endTick));
}

}  // namespace
}  // namespace melotar
