#pragma once
// Lines played through a tone output by both translators, for the tests that
// compare a speaker's sound with the offline render: the cases, how they are
// played, and the sound cut into runs between silences.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "jukebox/JukeboxState.h"
#include "jukebox/MainLoop.h"
#include "melotar/SongPlayback.h"
#include "music/Drums.h"
#include "sound/QueuedToneOutput.h"
#include "sound/SquareWaveSynth.h"
#include "sound/VirtualClockSpeaker.h"

namespace melotar::playback {

struct PlaybackCase {
  const char* name;
  Translator translator;
  std::vector<std::string> lines;
  bool songChange = false;  // jukebox: the lines are two songs, with the rest between songs after the first
};

inline void PrintTo(const PlaybackCase& c, std::ostream* out) { *out << c.name; }

inline std::vector<std::string> repeated(const std::string& line, int times) {
  return std::vector<std::string>(times, line);
}

inline const std::vector<PlaybackCase>& Cases() {
  static const std::vector<PlaybackCase> cases = {
      {"StudioDrumsInARow", Translator::Notedesk, {"44444444"}},
      {"StudioMixedDrums", Translator::Notedesk, {"0124", "0124"}},
      {"StudioSharps", Translator::Notedesk, {"c#c#c#c#c#c#c#c#c#c#c#c#"}},
      {"StudioCityDrumSong", Translator::Notedesk, {"s22229", "s44449", "s22229", "s44449", "s22229", "s44449"}},
      {"JukeboxLinesEndingInARest", Translator::Jukebox, repeated("tcdefgabx", 6)},
      {"JukeboxRepeatAllSongChange", Translator::Jukebox, {"tcdeg", "tgabx", "t+c-bag"}, true},
  };
  return cases;
}

inline std::string CaseName(const ::testing::TestParamInfo<PlaybackCase>& info) { return info.param.name; }

inline void Play(const PlaybackCase& c, ToneOutput& tone) {
  JukeboxState state;
  LoadDrumTable(state.drumTable);
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    if (c.translator == Translator::Notedesk) {
      PlayLineAsNotedesk(tone, c.lines[i]);
      continue;
    }
    // As the line loop does at a song end in Repeat All: the rest between
    // songs in background mode, then the next song's first line.
    if (c.songChange && i == 2) tone.playMusic(kSongGapRest);
    PlayLineAsJukebox(state, tone, c.lines[i]);
  }
}

// The case rendered offline, as the virtual clock plays it.
inline std::vector<std::int16_t> OfflineSamples(const PlaybackCase& c, int sampleRate) {
  VirtualClockSpeaker offline(sampleRate);
  {
    QueuedToneOutput tone(offline);
    Play(c, tone);
    offline.runUntilIdle();
  }
  return offline.renderSamples();
}

// A stretch of sound between silences, in samples; crossings count the
// sign changes inside it, which stand for its pitch.
struct SoundRun {
  std::int64_t start = 0;
  std::int64_t length = 0;
  std::int64_t crossings = 0;
};

// Silence is a stretch of at least kQuietSamples samples no louder than
// kQuietLevel (the speaker plays at about 6500).
inline constexpr int kQuietLevel = 40;
inline constexpr std::int64_t kQuietSamples = 24;

inline std::vector<SoundRun> Runs(std::span<const std::int16_t> samples) {
  std::vector<SoundRun> runs;
  std::int64_t quiet = kQuietSamples;  // silence before the first sample
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(samples.size()); ++i) {
    const int level = std::abs(static_cast<int>(samples[i]));
    if (level <= kQuietLevel) {
      if (++quiet == kQuietSamples && !runs.empty()) runs.back().length = i - (kQuietSamples - 1) - runs.back().start;
      continue;
    }
    if (quiet >= kQuietSamples) runs.push_back(SoundRun{i, 0, 0});
    quiet = 0;
    if (i > 0 && (samples[i - 1] < 0) != (samples[i] < 0)) ++runs.back().crossings;
  }
  if (!runs.empty() && runs.back().length == 0)
    runs.back().length = static_cast<std::int64_t>(samples.size()) - quiet - runs.back().start;
  return runs;
}

// Whether `actual` holds the runs of `expected`, in order, each starting
// (counted from the first run) and lasting within `slackSamples` of it, with
// the pitch within two crossings and 2 %. Failures name the run.
inline ::testing::AssertionResult SameRuns(const std::vector<SoundRun>& expected, const std::vector<SoundRun>& actual,
                                           std::int64_t slackSamples, int sampleRate) {
  if (expected.empty()) return ::testing::AssertionFailure() << "the offline render is silent";
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << actual.size() << " runs of sound instead of " << expected.size()
                                         << "; the first at sample " << (actual.empty() ? -1 : actual.front().start);
  }
  const std::int64_t offset = actual.front().start - expected.front().start;
  const std::int64_t samplesPerTick = samplesForTicks(1, sampleRate) + 1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const SoundRun& want = expected[i];
    const SoundRun& got = actual[i];
    const std::string where = "run " + std::to_string(i) + " at tick " + std::to_string(want.start / samplesPerTick);
    if (std::abs(got.start - offset - want.start) > slackSamples)
      return ::testing::AssertionFailure()
             << where << " starts at " << got.start - offset << " instead of " << want.start;
    if (std::abs(got.length - want.length) > slackSamples)
      return ::testing::AssertionFailure() << where << " lasts " << got.length << " samples instead of " << want.length;
    if (std::abs(got.crossings - want.crossings) > 2 + want.crossings / 50)
      return ::testing::AssertionFailure()
             << where << " has " << got.crossings << " crossings instead of " << want.crossings;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace melotar::playback
