// Playing times and what sounded when, summed from the queued notes
// (TimingToneOutput) against the virtual clock, which runs every playback tick: both translators, a table of
// lines that covers every kind of symbol, random lines, and the tone output's
// own calls in random order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/QueuedToneOutput.h"
#include "common/RunTimeError.h"
#include "common/TimingToneOutput.h"
#include "melotar/SongPlayback.h"
#include "music/Drums.h"
#include "music/SongNavigation.h"
#include "platform/VirtualClockSpeaker.h"

namespace melotar::cli {
namespace {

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
      if (translator == Translator::Studio) {
        PlayLineAsStudio(tone, line);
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

const std::vector<Translator> kTranslators = {Translator::Jukebox, Translator::Studio};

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
      EXPECT_EQ(Computed(songs, translator), OnTheVirtualClock(songs, translator))
          << TranslatorName(translator) << " " << name;
    }
  }
}

std::string RandomLine(std::mt19937& random) {
  static const std::string kSymbols = "abcdefgABCDEFG#!#!tsiqhwyTSIQHWY..333++--xX0123456789 z";
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<std::size_t> symbol(0, kSymbols.size() - 1);
  std::string line;
  for (int i = length(random); i > 0; --i) line += kSymbols[symbol(random)];
  return line;
}

TEST(PlayingTime, ComputedEqualsTheVirtualClockOnRandomSongs) {
  std::mt19937 random(20251);
  std::uniform_int_distribution<int> lineCount(0, 4);
  std::bernoulli_distribution restAfter(0.3);
  for (const Translator translator : kTranslators) {
    for (int trial = 0; trial < 1000; ++trial) {
      std::vector<Song> songs(2);
      for (Song& song : songs) {
        for (int i = lineCount(random); i > 0; --i) song.lines.push_back(RandomLine(random));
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
}  // namespace melotar::cli
