// `render -o FILE.mid`: a small Standard MIDI File reader checks the notes,
// their lengths and the drums against the virtual clock's segments, for the
// three translators.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "melotar/CliTestSupport.h"
#include "melotar/SongPlayback.h"
#include "melotar/render/MidiExport.h"
#include "music/Drums.h"
#include "music/ZztEngine.h"
#include "sound/QueuedToneOutput.h"
#include "sound/VirtualClockSpeaker.h"

namespace melotar::testing {
namespace {

struct ReadNote {
  std::int64_t startTick = 0;
  std::int64_t lengthTicks = 0;
  int channel = 0;
  int key = 0;
  friend bool operator==(const ReadNote&, const ReadNote&) = default;
};

struct ReadMidi {
  int format = -1;
  int division = 0;
  int tempoMicroseconds = 0;
  std::vector<std::vector<ReadNote>> tracks;  // the tracks after the tempo track
};

// Reads what a type 1 file needs: chunks, delta times, note on/off (running
// status included), meta events and the tempo.
ReadMidi ParseMidi(const std::string& bytes) {
  ReadMidi midi;
  std::size_t at = 0;
  const auto byte = [&]() -> unsigned { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : 0u; };
  const auto big = [&](int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | byte();
    return value;
  };
  const auto variable = [&] {
    std::uint64_t value = 0;
    unsigned b = 0;
    do {
      b = byte();
      value = value << 7 | (b & 0x7F);
    } while (b & 0x80);
    return value;
  };
  if (bytes.substr(0, 4) != "MThd") return midi;
  at = 8;
  midi.format = static_cast<int>(big(2));
  const auto trackCount = big(2);
  midi.division = static_cast<int>(big(2));
  for (std::uint64_t t = 0; t < trackCount; ++t) {
    if (bytes.substr(at, 4) != "MTrk") break;
    at += 4;
    const auto length = big(4);
    const std::size_t end = at + length;
    std::vector<ReadNote> notes;
    std::map<std::pair<int, int>, std::int64_t> sounding;
    std::int64_t now = 0;
    unsigned status = 0;
    while (at < end) {
      now += static_cast<std::int64_t>(variable());
      unsigned first = byte();
      if (first == 0xFF) {
        const unsigned type = byte();
        const auto length = variable();
        if (type == 0x51)
          midi.tempoMicroseconds = static_cast<int>(big(3));
        else
          at += length;
        continue;
      }
      if (first & 0x80) {
        status = first;
        first = byte();
      }
      const int channel = static_cast<int>(status & 0x0F);
      const unsigned kind = status & 0xF0;
      if (kind == 0xC0 || kind == 0xD0) continue;
      const unsigned second = byte();
      const auto key = std::make_pair(channel, static_cast<int>(first));
      if (kind == 0x90 && second > 0) {
        sounding[key] = now;
      } else if (kind == 0x80 || kind == 0x90) {
        notes.push_back({sounding[key], now - sounding[key], channel, static_cast<int>(first)});
      }
    }
    at = end;
    if (t > 0) midi.tracks.push_back(notes);
  }
  return midi;
}

// Tone notes and drum runs as the virtual clock's segments show them: sounding
// segments are tones; in a run of three-tick segments the last ten (jukebox)
// or as many as the drum sounds (notedesk) are the drum, since a drum is
// followed by its long rest; shorter ones before it are a note's gap.
std::vector<ReadNote> NotesOfSegments(const std::vector<SoundSegment>& segments, std::int64_t offset,
                                      const std::vector<std::pair<int, std::size_t>>& drumsAndSteps) {
  std::vector<ReadNote> notes;
  std::size_t drum = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    std::size_t run = 0;
    while (i + run < segments.size() && segments[i + run].durationTicks == 3) ++run;
    if (run > 0 && drum < drumsAndSteps.size() && run >= drumsAndSteps[drum].second) {
      const std::size_t first = i + run - drumsAndSteps[drum].second;
      const SoundSegment& last = segments[i + run - 1];
      notes.push_back({offset + segments[first].startTick,
                       last.startTick + last.durationTicks - segments[first].startTick, 9, drumsAndSteps[drum].first});
      i += run - 1;
      ++drum;
      continue;
    }
    const SoundSegment& s = segments[i];
    if (s.frequencyHz > 0)
      notes.push_back({offset + s.startTick, s.durationTicks, 0, melotar::MidiKeyOfFrequency(s.frequencyHz)});
  }
  return notes;
}

const std::vector<std::string> kSong1 = {"qcqeqg", "i0i1x9"};
const std::vector<std::string> kSong2 = {"tc0c+d"};

std::string Fixture() {
  std::vector<std::string> lines = {"; Melotar File v1.0", "; $SONGS BEGIN", "; $SONG 1"};
  lines.insert(lines.end(), kSong1.begin(), kSong1.end());
  lines.insert(lines.end(), {"; $SONG ENDS", "; $SONG 2"});
  lines.insert(lines.end(), kSong2.begin(), kSong2.end());
  lines.insert(lines.end(), {"; $SONG ENDS", "; $SONGS END"});
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The segments of lines played on the virtual clock, and where they end.
std::pair<std::vector<SoundSegment>, std::int64_t> Segments(const std::vector<std::string>& lines,
                                                            melotar::Translator translator, bool restAfter) {
  VirtualClockSpeaker speaker;
  {
    QueuedToneOutput tone(speaker);
    CollectionPlayState state;
    LoadDrumTable(state.drumTable);
    for (const std::string& line : lines) {
      translator == melotar::Translator::Notedesk ? melotar::PlayLineAsNotedesk(tone, line)
                                                  : melotar::PlayLineAsJukebox(state, tone, line);
    }
    if (restAfter) tone.playMusic("p2");
    speaker.runUntilIdle();
  }
  return {speaker.segments(), speaker.segmentsEndTick()};
}

class MidiExport : public ::testing::Test {
 protected:
  void SetUp() override { collection_ = dir_.write("songs.tun", Fixture()); }
  ReadMidi Render(const std::vector<std::string>& options) {
    const auto mid = dir_ / "songs.mid";
    std::vector<std::string> args = {"render", "-f", collection_.string(), "-o", mid.string()};
    args.insert(args.end(), options.begin(), options.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return ParseMidi(readFile(mid));
  }
  TempDirectory dir_;
  std::filesystem::path collection_;
};

TEST_F(MidiExport, OneTickIsOnePlaybackTick) {
  const ReadMidi midi = Render({});
  EXPECT_EQ(midi.format, 1);
  ASSERT_EQ(midi.tracks.size(), 2u);
  const double tickSeconds = midi.tempoMicroseconds * 1e-6 / midi.division;
  EXPECT_NEAR(tickSeconds / (2048.0 / 1193180.0), 1.0, 1e-9);
}

TEST_F(MidiExport, NotesAndDrumsAreTheSegmentsOfEachTranslator) {
  struct Case {
    melotar::Translator translator;
    std::vector<std::string> options;
    // Drum keys and the steps each sounds in this player: 0, 1, 9 and 0 again.
    std::vector<std::pair<int, std::size_t>> song1Drums, song2Drums;
  };
  const std::vector<Case> cases = {
      {melotar::Translator::Jukebox, {}, {{42, 10}, {71, 10}, {36, 10}}, {{42, 10}}},
      {melotar::Translator::Notedesk, {"--translator", "studio"}, {{42, 4}, {71, 8}, {36, 10}}, {{42, 4}}},
  };
  for (const Case& c : cases) {
    const ReadMidi midi = Render(c.options);
    ASSERT_EQ(midi.tracks.size(), 2u);
    const bool rest = c.translator == melotar::Translator::Jukebox;
    const auto [first, firstEnd] = Segments(kSong1, c.translator, rest);
    const auto [second, secondEnd] = Segments(kSong2, c.translator, false);
    const auto expected1 = NotesOfSegments(first, 0, c.song1Drums);
    const auto expected2 = NotesOfSegments(second, firstEnd, c.song2Drums);
    // q c e g, three drums; t c, a drum, c and d an octave up.
    EXPECT_EQ(expected1.size(), 6u);
    EXPECT_EQ(expected2.size(), 4u);
    EXPECT_EQ(midi.tracks[0], expected1) << static_cast<int>(c.translator);
    EXPECT_EQ(midi.tracks[1], expected2) << static_cast<int>(c.translator);
  }
}

TEST_F(MidiExport, TheGameEngineWritesItsTicksThirtyTwoToATick) {
  const ReadMidi midi = Render({"--engine", "zzt"});
  ASSERT_EQ(midi.tracks.size(), 2u);
  // q is 8 game ticks: c e g, then i (4): drum 0, drum 1, rest, drum 9.
  const std::vector<ReadNote> first = {{0, 256, 0, 60},   {256, 256, 0, 64}, {512, 256, 0, 67},
                                       {768, 128, 9, 42}, {896, 128, 9, 71}, {1152, 128, 9, 36}};
  EXPECT_EQ(midi.tracks[0], first);
  // The second song starts where the first ends; t is one game tick; + is an octave up.
  const std::vector<ReadNote> second = {{1280, 32, 0, 60}, {1312, 32, 9, 42}, {1344, 32, 0, 60}, {1376, 32, 0, 74}};
  EXPECT_EQ(midi.tracks[1], second);
}

TEST(MidiDrums, EveryDrumDigitHasItsOwnPercussionKey) {
  std::set<int> keys;
  for (const int digit : {0, 1, 2, 4, 5, 6, 7, 8, 9}) {
    const int key = melotar::MidiDrumKey(digit);
    EXPECT_GE(key, 35) << digit;  // the General MIDI percussion map is keys 35 to 81
    EXPECT_LE(key, 81) << digit;
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 9u);
}

}  // namespace
}  // namespace melotar::testing
