// `info` and `render`: song counts and playing times on the virtual clock,
// rendered notes with the right pitches and lengths, WAV and FLAC alike.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "CliTestSupport.h"
#include "common/AsciiText.h"
#include "melotar/BatchExtract.h"
#include "melotar/CollectionInfo.h"
#include "melotar/render/Render.h"
#include "music/Drums.h"
#include "music/SongNavigation.h"
#include "music/ZztEngine.h"
#include "platform/TextFile.h"
#include "sound/SoundFile.h"

namespace melotar::testing {
namespace {

using melotar::Translator;

constexpr int kRate = 48000;

// Song 1: a quarter C, then a quarter rest and a quarter E. Song 2: five
// 32nd notes. Song 3 is named twice; the later title counts.
std::string ToneFixture() {
  return TunText({"; Melotar File v1.0",
                  "; $TITLE Test~tones",
                  "; $GENDATE 01-31-1999",
                  "; $GENTIME 13:45:00",
                  "; $SONGS BEGIN",
                  "; $SONG 1",
                  "qc",
                  "qxqe",
                  "; $SONG ENDS",
                  "; $SONG 2",
                  "tcdefg",
                  "; $SONG ENDS",
                  "; $SONG 3",
                  "i0",
                  "; $SONG ENDS",
                  "; $SONGS END",
                  "; $EOF",
                  "; $SONG TITLE 1 First~song",
                  "; $SONG TITLE 3 Old",
                  "; $SONG TITLE 3 Drum"});
}

// Jukebox plays at tempo 137 in normal articulation: a length-4 note is 175
// units of 1/400 s, 153 sounding (229 ticks) and 21 silent (31 ticks); a
// length-4 rest is 175 units (262 ticks); a length-32 note 21 units, 18
// sounding (27 ticks) and 2 silent (3 ticks).
constexpr double kQuarterNoteTicks = 229 + 31;
constexpr double kQuarterRestTicks = 262;
constexpr double kThirtySecondNoteTicks = 27 + 3;

class CollectionTest : public ::testing::Test {
 protected:
  void SetUp() override { writeFile(collection_, ToneFixture()); }
  TempDirectory dir_;
  std::filesystem::path collection_ = dir_ / "tones.tun";
};

// The progress of info rises to the total of the songs' lines, told at each
// song's end and every few thousand lines between, never past the total.
TEST(InfoProgressTest, RisesToTheTotalOfTheLines) {
  TempDirectory dir;
  std::string music;
  for (int k = 0; k < 9000; ++k) music += "tc\r\n";
  const auto collection = dir / "many.tun";
  writeFile(collection,
            TunText({"; Melotar File v1.0", "; $SONG 1"}) + music +
                TunText({"; $SONG ENDS", "; $SONG 2", "; $SONG ENDS", "; $SONG 3", "qc", "qd", "; $SONG ENDS"}));
  for (const Translator translator : {Translator::Jukebox, Translator::Zzt}) {
    using Told = std::pair<std::int64_t, std::int64_t>;  // lines done, of the total
    std::vector<Told> told;
    melotar::DescribeCollection(collection.string(), translator,
                                [&](std::int64_t done, std::int64_t total) { told.emplace_back(done, total); });
    SCOPED_TRACE(melotar::TranslatorName(translator));
    ASSERT_FALSE(told.empty());
    // Each song's end is told (song 2 has no lines), the last call the total.
    EXPECT_NE(std::find(told.begin(), told.end(), Told{9000, 9002}), told.end());
    EXPECT_EQ(told.back(), (Told{9002, 9002}));
    for (std::size_t k = 0; k < told.size(); ++k) {
      EXPECT_EQ(told[k].second, 9002);
      if (k > 0) {
        EXPECT_GT(told[k].first, told[k - 1].first);
      }
    }
    // Not a call for every line.
    EXPECT_LT(told.size(), 10u);
  }
}

TEST_F(CollectionTest, InfoGivesHeadersSongsLinesAndPlayingTimes) {
  const melotar::CollectionInfo info = melotar::DescribeCollection(collection_.string());
  EXPECT_EQ(info.title, "Test tones");
  EXPECT_EQ(info.generationDate, "01-31-1999");
  EXPECT_EQ(info.generationTime, "13:45:00");
  EXPECT_EQ(info.songCount, 3);
  ASSERT_EQ(info.songs.size(), 3u);
  EXPECT_EQ(info.songs[0].title, "First song");
  EXPECT_EQ(info.songs[1].title, "");
  EXPECT_EQ(info.songs[2].title, "Drum");
  EXPECT_EQ(info.songs[0].lines, 2);
  EXPECT_EQ(info.songs[1].lines, 1);
  EXPECT_NEAR(info.songs[0].playingSeconds, PlaybackTicksSeconds(2 * kQuarterNoteTicks + kQuarterRestTicks), 1e-6);
  EXPECT_NEAR(info.songs[1].playingSeconds, PlaybackTicksSeconds(5 * kThirtySecondNoteTicks), 1e-6);
  // A drum at length 8: ten tones of 3 ticks, then the rest "p11" (63 units, 94 ticks).
  EXPECT_NEAR(info.songs[2].playingSeconds, PlaybackTicksSeconds(10 * 3 + 94), 1e-6);
  EXPECT_NEAR(info.totalSeconds,
              info.songs[0].playingSeconds + info.songs[1].playingSeconds + info.songs[2].playingSeconds, 1e-9);
}

TEST_F(CollectionTest, InfoCommandWritesTextAndJson) {
  const CliRun text = RunCli({"info", collection_.string()});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("Title:      Test tones"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Generated:  01-31-1999 13:45:00"), std::string::npos);
  EXPECT_NE(text.out.find("Songs:      3"), std::string::npos);
  EXPECT_TRUE(std::regex_search(text.out, std::regex(R"(\n +1 +2 +0:01\.34  First song\n)"))) << text.out;

  const CliRun json = RunCli({"info", "--json", collection_.string(), collection_.string()});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(json.out.front(), '[');
  EXPECT_NE(json.out.find("\"title\": \"Test tones\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("{\"number\": 1, \"title\": \"First song\", \"lines\": 2, \"playingSeconds\": 1.342}"),
            std::string::npos)
      << json.out;
  // Two files, two objects.
  EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 4) << json.out;
}

// The song table's columns end where their headings end, also for a song of
// 100,000 lines or 100 hours; an ordinary table keeps its usual widths.
TEST(CollectionInfoText, SongColumnsStayUnderTheirHeadings) {
  struct Case {
    const char* name;
    std::vector<melotar::SongInfo> songs;
    const char* heading;
  };
  const std::vector<Case> cases = {
      {"ordinary", {{1, "A", 2, 1.342}, {12, "B", 40, 75.5}}, "  Song  Lines       Time  Title"},
      {"many lines", {{1, "A", 2, 1.0}, {2, "B", 1234567, 600.0}}, "  Song    Lines       Time  Title"},
      {"long song", {{1, "A", 1, 364 * 3600.0 + 5.25}, {2, "B", 3, 2.0}}, "  Song  Lines          Time  Title"},
      {"both", {{7, "A", 100000, 123 * 3600.0}}, "  Song   Lines          Time  Title"},
  };
  for (const Case& c : cases) {
    melotar::CollectionInfo info;
    info.path = "x.tun";
    info.songs = c.songs;
    std::ostringstream out;
    melotar::WriteInfoText(out, info);
    std::istringstream lines(out.str());
    std::string line;
    while (std::getline(lines, line) && line.rfind("  Song ", 0) != 0) {
    }
    ASSERT_EQ(line, c.heading) << c.name << "\n" << out.str();
    const std::size_t linesEnd = line.find("Lines") + 5;
    const std::size_t timeEnd = line.find("Time") + 4;
    for (const melotar::SongInfo& song : c.songs) {
      ASSERT_TRUE(std::getline(lines, line)) << c.name;
      EXPECT_EQ(line.substr(0, 6), std::string("  ") + std::string(4 - std::to_string(song.number).size(), ' ') +
                                       std::to_string(song.number))
          << c.name << ": " << line;
      EXPECT_NE(line[linesEnd - 1], ' ') << c.name << ": " << line;
      EXPECT_EQ(line[linesEnd], ' ') << c.name << ": " << line;
      EXPECT_EQ(line.substr(timeEnd - melotar::FormatPlayingTime(song.playingSeconds).size(),
                            melotar::FormatPlayingTime(song.playingSeconds).size()),
                melotar::FormatPlayingTime(song.playingSeconds))
          << c.name << ": " << line;
      EXPECT_EQ(line.substr(timeEnd, 2 + song.title.size()), "  " + song.title) << c.name << ": " << line;
    }
  }
}

TEST_F(CollectionTest, InfoByTheGameEngineCountsItsTicks) {
  const melotar::CollectionInfo info = melotar::DescribeCollection(collection_.string(), Translator::Zzt);
  const double tickSeconds = 65536.0 / 1193181.67;
  ASSERT_EQ(info.songs.size(), 3u);
  // q is 8 ticks: qc, qx, qe; five t notes of one tick; i0 is 4 ticks.
  EXPECT_NEAR(info.songs[0].playingSeconds, 24 * tickSeconds, 1e-9);
  EXPECT_NEAR(info.songs[1].playingSeconds, 5 * tickSeconds, 1e-9);
  EXPECT_NEAR(info.songs[2].playingSeconds, 4 * tickSeconds, 1e-9);
  const CliRun run = RunCli({"info", "--engine", "zzt", collection_.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Total time: 0:01.81"), std::string::npos) << run.out;
}

TEST(CollectionInfoWarnings, MoreSongsThanJukeboxPlaysAreCounted) {
  struct Case {
    int songs;
    bool warns;
  };
  for (const Case c : {Case{500, false}, Case{501, true}}) {
    TempDirectory dir;
    std::string text = "; Melotar File v1.0\r\n";
    for (int song = 1; song <= c.songs; ++song) text += "; $SONG " + std::to_string(song) + "\r\nc\r\n; $SONG ENDS\r\n";
    writeFile(dir / "many.tun", text);
    const CliRun run = RunCli({"info", (dir / "many.tun").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("holds 501 songs; jukebox plays only 500") != std::string::npos, c.warns)
        << c.songs << ": " << run.err;
  }
}

// info and jukebox count the songs of a collection by the same index pass:
// info's songs and missing numbers make up jukebox's "of N", and info's
// warning counts a song marked twice once.
TEST(CollectionInfoWarnings, InfoCountsTheSongsJukeboxFinds) {
  const auto song = [](int number) { return "; $SONG " + std::to_string(number) + "\r\nc\r\n; $SONG ENDS\r\n"; };
  const auto songs = [&](int last) {
    std::string text;
    for (int number = 1; number <= last; ++number) text += song(number);
    return text;
  };
  struct Case {
    std::string name;
    std::string body;
    std::int32_t jukeboxSongCount;  // jukebox's "Song n of N"
    std::size_t infoSongs;          // info's "Songs:"
    std::int64_t held;              // songs with a start marker, past 500 included
  };
  std::string repeatedPastTables;
  for (int i = 0; i < 3000; ++i) repeatedPastTables += song(700 + i % 3);
  const std::vector<Case> cases = {
      {"three songs", songs(3), 3, 3, 3},
      {"three numbers past 500, each marked a thousand times", songs(2) + repeatedPastTables, 2, 2, 5},
      {"a song marked twice", songs(2) + song(2), 2, 2, 2},
      {"a gap", song(1) + song(3), 3, 2, 2},
      {"numbers past 500", songs(2) + song(600) + song(600) + song(601), 2, 2, 4},
      {"markers after $SONGS END", song(1) + "; $SONGS END\r\n" + song(2), 1, 1, 1},
      {"500 songs, one marked twice", songs(500) + song(7), 500, 500, 500},
      {"501 songs", songs(501), 500, 500, 501},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    const auto path = dir / "songs.tun";
    writeFile(path, "; Melotar File v1.0\r\n; $TITLE Count\r\n; $SONGS BEGIN\r\n" + c.body + "; $SONGS END\r\n");

    SongLibrary jukebox;
    jukebox.OpenLibrary(OpenCollectionFile(path.string()));
    jukebox.ReadHeaders();
    jukebox.IndexAndMeasureSongs();
    EXPECT_EQ(jukebox.songCount(), c.jukeboxSongCount);

    const melotar::CollectionInfo info = melotar::DescribeCollection(path.string());
    EXPECT_EQ(info.songs.size(), c.infoSongs);
    EXPECT_EQ(static_cast<std::int32_t>(info.songs.size() + info.missingSongs.size()), jukebox.songCount());
    EXPECT_EQ(info.songsHeld, c.held);

    const CliRun run = RunCli({"info", path.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Songs:      " + std::to_string(c.infoSongs) + "\n"), std::string::npos) << run.out;
    const bool warns = c.held > SongLibrary::kMaxSongs;
    EXPECT_EQ(run.err.find("holds " + std::to_string(c.held) + " songs; jukebox plays only 500") != std::string::npos,
              warns)
        << run.err;
    if (!warns) {
      EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
    }
  }
}

TEST(CollectionJson, TextsAreEscaped) { EXPECT_EQ(melotar::JsonString("a\"b\\c\x01"), "\"a\\\"b\\\\c\\u0001\""); }

TEST_F(CollectionTest, JukeboxRenderHasTheNotesPitchesAndLengths) {
  const auto wav = dir_ / "song1.wav";
  const CliRun run = RunCli({"render", collection_.string(), "--song", "1", "-o", wav.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const SoundFileContents sound = readSoundFile(wav);
  ASSERT_EQ(sound.sampleRate, kRate);
  EXPECT_NEAR(static_cast<double>(sound.samples.size()) / kRate,
              PlaybackTicksSeconds(2 * kQuarterNoteTicks + kQuarterRestTicks), 0.002);

  const auto runs = SoundRuns(sound.samples, kRate);
  const auto sounding = SoundingRuns(runs);
  ASSERT_EQ(sounding.size(), 2u);
  // C and E in octave 2 of the tone output: 262 and 330 Hz.
  EXPECT_NEAR(sounding[0].frequencyHz, 262, 2);
  EXPECT_NEAR(sounding[1].frequencyHz, 330, 2);
  EXPECT_NEAR(sounding[0].seconds, PlaybackTicksSeconds(229), 0.004);
  EXPECT_NEAR(sounding[1].seconds, PlaybackTicksSeconds(229), 0.004);
  // Between them the gap of C and the rest.
  EXPECT_NEAR(sounding[1].startSeconds - (sounding[0].startSeconds + sounding[0].seconds),
              PlaybackTicksSeconds(31 + kQuarterRestTicks), 0.004);
}

TEST_F(CollectionTest, NotedeskAndGameEnginesRenderByTheirOwnRules) {
  struct Case {
    std::vector<std::string> options;
    double firstHz;
    double firstSeconds;
  };
  const std::vector<Case> cases = {
      // notedesk: "MF L5 O3c" at tempo 120: 160 units, 140 sounding (210 ticks); C in octave 3 is 523 Hz.
      {{"--translator", "studio"}, 523, PlaybackTicksSeconds(210)},
      // The game: q is 8 ticks of 54.925 ms, C in octave 3 256 Hz through the divisor 4660, legato.
      {{"--engine", "zzt"}, 1193182.0 / 4660, 8 * 65536.0 / 1193181.67},
  };
  for (const Case& c : cases) {
    const auto wav = dir_ / ("engine" + c.options[0] + ".wav");
    std::vector<std::string> args = {"render", collection_.string(), "-s", "1", "-o", wav.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto sounding = SoundingRuns(SoundRuns(readSoundFile(wav).samples, kRate));
    ASSERT_EQ(sounding.size(), 2u) << c.options[0];
    EXPECT_NEAR(sounding[0].frequencyHz, c.firstHz, 2) << c.options[0];
    EXPECT_NEAR(sounding[0].seconds, c.firstSeconds, 0.004) << c.options[0];
  }
}

TEST_F(CollectionTest, GameEngineLineAndDrumRender) {
  const auto wav = dir_ / "line.wav";
  // A in octave 3 for a dotted quarter (12 ticks), then drum 0 for 12 ticks.
  ASSERT_EQ(RunCli({"line", "q.a0", "--engine", "zzt", "-o", wav.string()}).exitCode, 0);
  const SoundFileContents sound = readSoundFile(wav);
  const double tickSeconds = 65536.0 / 1193181.67;
  EXPECT_NEAR(static_cast<double>(sound.samples.size()) / kRate, 24 * tickSeconds, 0.001);
  const auto slice = [&](double fromSeconds, double toSeconds) {
    const auto from = static_cast<std::size_t>(fromSeconds * kRate);
    const auto to = std::min(sound.samples.size(), static_cast<std::size_t>(toSeconds * kRate));
    return std::vector<std::int16_t>(sound.samples.begin() + static_cast<long>(from),
                                     sound.samples.begin() + static_cast<long>(to));
  };
  const double drumStart = 12 * tickSeconds;
  const auto note = SoundingRuns(SoundRuns(slice(0, drumStart - 0.003), kRate));
  ASSERT_EQ(note.size(), 1u);
  EXPECT_NEAR(note[0].frequencyHz, 1193182.0 / 2774, 1);
  EXPECT_NEAR(note[0].seconds, drumStart - 0.003, 0.002);
  // The drum: one 1 ms value, then the rest of its 12 ticks is silent.
  const auto afterDrum = SoundingRuns(SoundRuns(slice(drumStart + 0.004, 24 * tickSeconds), kRate));
  EXPECT_TRUE(afterDrum.empty());
  int drumPeak = 0;
  for (const auto sample : slice(drumStart, drumStart + 0.002)) drumPeak = std::max(drumPeak, std::abs(int{sample}));
  EXPECT_GT(drumPeak, 1000);
}

TEST_F(CollectionTest, RenderedTimeIsInfosTimeAndTheRestBetweenSongs) {
  const auto wav = dir_ / "all.wav";
  ASSERT_EQ(RunCli({"render", collection_.string(), "-o", wav.string()}).exitCode, 0);
  const melotar::CollectionInfo info = melotar::DescribeCollection(collection_.string());
  // Jukebox's "p2" after each song but the last: 350 units at tempo 137, 525 ticks.
  const double expected = info.totalSeconds + 2 * PlaybackTicksSeconds(525);
  EXPECT_NEAR(static_cast<double>(readSoundFile(wav).samples.size()) / kRate, expected, 0.002);
}

// A song line of a few 64 KB pieces is played from the file in pieces: its
// playing time is the one the whole line gives and its render lasts as long
// (by jukebox's translator and by the game's), with notes, accidentals and
// dots across the pieces' edges and pieces that hold no symbol at all. The
// line's length is no multiple of a piece, so the music at its end meets an
// edge at another phase than at its start. bench/ plays lines of megabytes.
TEST(LongLines, InfoTimesALongLineAsTheWholeLineIsPlayed) {
  constexpr std::size_t kLineBytes = (5 << 16) + 4321;
  constexpr std::size_t kDenseBytes = 8 << 10;
  // 31 bytes: notes with accidentals, a dot, a triplet, octaves and a drum;
  // coprime to the piece size, so symbols meet the edges at many phases.
  const std::string pattern = "c#d!e.3f+g-x1y.3+-+-ab#c!s..q3i";
  std::string music;
  while (music.size() < kDenseBytes) music += pattern;
  // Characters that are no symbols, the music across the edge of the first
  // piece, more of them and the music again across the last edge.
  std::string longLine = std::string(60 << 10, 'z') + music;
  longLine.append(kLineBytes - longLine.size() - music.size(), 'z');
  longLine += music;
  TempDirectory dir;
  const auto collection = dir / "long.tun";
  writeFile(collection, TunText({"; Melotar File v1.0", "; $TITLE Long", "; $SONG 1", longLine, "qc", "; $SONG ENDS",
                                 "; $SONG 2", "tcde", "; $SONG ENDS"}));
  const melotar::CollectionInfo info = melotar::DescribeCollection(collection.string());
  ASSERT_EQ(info.songs.size(), 2u);
  EXPECT_EQ(info.title, "Long");
  EXPECT_EQ(info.songs[0].lines, 2);
  EXPECT_EQ(info.songs[1].lines, 1);

  CollectionPlayState state;
  LoadDrumTable(state.drumTable);
  EXPECT_DOUBLE_EQ(info.songs[0].playingSeconds, melotar::JukeboxLinesPlayingSeconds(state, {longLine, "qc"}));
  EXPECT_DOUBLE_EQ(info.songs[1].playingSeconds, melotar::JukeboxLinesPlayingSeconds(state, {"tcde"}));
  EXPECT_GT(info.songs[0].playingSeconds, 300);
  const melotar::CollectionInfo byTheGame = melotar::DescribeCollection(collection.string(), Translator::Zzt);
  ASSERT_EQ(byTheGame.songs.size(), 2u);
  EXPECT_DOUBLE_EQ(byTheGame.songs[0].playingSeconds, static_cast<double>(zzt::TotalTicks(zzt::ParseZztLine(longLine)) +
                                                                          zzt::TotalTicks(zzt::ParseZztLine("qc"))) *
                                                          zzt::kTickSeconds);

  // The render, read from the file in pieces as well, lasts what info says.
  const auto wav = dir / "long.wav";
  const CliRun run = RunCli({"render", collection.string(), "--rate", "8000", "-o", wav.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const double expected = info.totalSeconds + PlaybackTicksSeconds(525);  // jukebox's rest between the songs
  EXPECT_NEAR(static_cast<double>(readSoundFile(wav).samples.size()) / 8000, expected, 0.002);
  const CliRun game =
      RunCli({"render", collection.string(), "--engine", "zzt", "--rate", "8000", "-f", "-o", wav.string()});
  ASSERT_EQ(game.exitCode, 0) << game.err;
  EXPECT_NEAR(static_cast<double>(readSoundFile(wav).samples.size()) / 8000, byTheGame.totalSeconds, 0.002);
}

// notedesk's translator reads a song line of a few 64 KB pieces from the
// file in pieces as well: the render is sample for sample the one of the
// whole line, trimmed, played at once, and reports the same time.
TEST(LongLines, NotedeskRenderOfALongLineIsTheWholeLinesRender) {
  constexpr std::size_t kLineBytes = (4 << 16) + 1234;
  constexpr std::size_t kDenseBytes = 8 << 10;
  const std::string pattern = "c#d!E.3f+G-x1Y.3+-+-ab#C!s..q3i";
  std::string music;
  while (music.size() < kDenseBytes) music += pattern;
  // Characters that are no symbols, the music across the edge of the first
  // 64 KB piece, more of them and the music again at the end.
  std::string longLine = "   " + std::string(60 << 10, 'z') + music;
  longLine.append(kLineBytes - longLine.size() - music.size(), 'z');
  longLine += music + "c0   ";
  TempDirectory dir;
  const auto collection = dir / "long.tun";
  writeFile(collection, TunText({"; Melotar File v1.0", "; $song 1", longLine, "; $Song Ends"}));

  const auto whole = dir / "whole.wav";
  melotar::RenderRequest request;
  request.translator = Translator::Notedesk;
  request.output = whole;
  request.sampleRate = 8000;
  const melotar::RenderReport wholeReport = melotar::RenderLine(trimBlanks(longLine), request);
  EXPECT_GT(wholeReport.seconds, 60);

  const auto pieces = dir / "pieces.wav";
  const CliRun run =
      RunCli({"render", collection.string(), "--translator", "studio", "--rate", "8000", "-o", pieces.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find(melotar::FormatPlayingTime(wholeReport.seconds) + " of sound (studio)"), std::string::npos)
      << run.out;
  const auto piecesSamples = readSoundFile(pieces).samples;
  EXPECT_EQ(piecesSamples.size(), static_cast<std::size_t>(wholeReport.frames));
  EXPECT_TRUE(piecesSamples == readSoundFile(whole).samples);
}

TEST_F(CollectionTest, FlacHoldsTheSameSamplesAsWav) {
  const auto wav = dir_ / "x.wav";
  const auto flac = dir_ / "x.FLAC";
  ASSERT_EQ(RunCli({"render", collection_.string(), "-o", wav.string()}).exitCode, 0);
  ASSERT_EQ(RunCli({"render", collection_.string(), "-o", flac.string()}).exitCode, 0);
  const SoundFileContents a = readSoundFile(wav);
  const SoundFileContents b = readSoundFile(flac);
  EXPECT_EQ(b.channels, 1);
  EXPECT_EQ(b.sampleRate, a.sampleRate);
  ASSERT_FALSE(a.samples.empty());
  EXPECT_EQ(a.samples, b.samples);
  EXPECT_EQ(readFile(flac).substr(0, 4), "fLaC");
  EXPECT_EQ(readFile(wav).substr(0, 4), "RIFF");
}

TEST_F(CollectionTest, AnyNumberOfJobsWritesTheSameSamples) {
  ASSERT_EQ(RunCli({"render", collection_.string(), "-j", "1", "-o", (dir_ / "one.wav").string()}).exitCode, 0);
  const auto one = readSoundFile(dir_ / "one.wav").samples;
  ASSERT_FALSE(one.empty());
  for (const std::string jobs : {"2", "3", "16"}) {
    const auto wav = dir_ / ("jobs" + jobs + ".wav");
    ASSERT_EQ(RunCli({"render", collection_.string(), "-j", jobs, "-o", wav.string()}).exitCode, 0) << jobs;
    EXPECT_EQ(readSoundFile(wav).samples, one) << jobs;
  }
}

// One file per song, several at once: each holds what rendering its song
// alone gives, whatever the number of workers.
TEST_F(CollectionTest, SplitWritesEachSongAsItsOwnRender) {
  const auto songs = dir_ / "songs";
  std::filesystem::create_directory(songs);
  for (const std::string jobs : {"1", "3"}) {
    const CliRun run =
        RunCli({"render", collection_.string(), "--split", "-f", "-j", jobs, "-o", (songs / "{n}.wav").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(songs)) {
      ++files;
      const std::string song = entry.path().stem().string();
      const auto alone = dir_ / ("alone" + song + ".wav");
      ASSERT_EQ(RunCli({"render", collection_.string(), "-f", "-s", song, "-o", alone.string()}).exitCode, 0) << song;
      EXPECT_EQ(readSoundFile(entry.path()).samples, readSoundFile(alone).samples) << song << " -j " << jobs;
    }
    EXPECT_GE(files, 2u);
    EXPECT_EQ(static_cast<std::size_t>(CountLines(run.out)), files + 1) << run.out;
  }
}

TEST_F(CollectionTest, VolumeScalesTheSamplesAndKeepsTheTiming) {
  ASSERT_EQ(RunCli({"render", collection_.string(), "-o", (dir_ / "full.wav").string()}).exitCode, 0);
  const auto full = readSoundFile(dir_ / "full.wav").samples;
  ASSERT_FALSE(full.empty());
  for (const int percent : {0, 30, 100}) {
    SCOPED_TRACE(percent);
    const auto wav = dir_ / ("v" + std::to_string(percent) + ".wav");
    ASSERT_EQ(
        RunCli({"render", collection_.string(), "--volume", std::to_string(percent), "-o", wav.string()}).exitCode, 0);
    const auto scaled = readSoundFile(wav).samples;
    ASSERT_EQ(scaled.size(), full.size());
    for (std::size_t i = 0; i < full.size(); ++i) ASSERT_NEAR(scaled[i], full[i] * percent / 100.0, 1.0) << i;
  }
  for (const char* refused : {"101", "-5", "half"}) {
    const CliRun run = RunCli({"render", collection_.string(), "--volume", refused, "-o", (dir_ / "x.wav").string()});
    EXPECT_EQ(run.exitCode, melotar::kExitUsage) << refused;
  }
}

TEST_F(CollectionTest, AFailedRenderLeavesTheOldFileAndNoTemporary) {
  const auto wav = dir_ / "keep.wav";
  writeFile(wav, "old contents");
  const CliRun run = RunCli({"render", collection_.string(), "--song", "9", "-o", wav.string()});
  EXPECT_EQ(run.exitCode, melotar::kExitFailure);
  EXPECT_NE(run.err.find("no song 9"), std::string::npos) << run.err;
  EXPECT_EQ(readFile(wav), "old contents");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) ++entries;
  EXPECT_EQ(entries, 2);  // the collection and the old file
}

TEST(RenderSamples, GameSegmentsLandOnTheirSamples) {
  const std::vector<zzt::SpeakerSegment> segments = {{440, 0.5}, {0, 0.25}, {880, 0.25}};
  const auto samples = melotar::RenderZztSamples(segments, kRate);
  EXPECT_EQ(samples.size(), static_cast<std::size_t>(kRate));
  const auto sounding = SoundingRuns(SoundRuns(samples, kRate));
  ASSERT_EQ(sounding.size(), 2u);
  EXPECT_NEAR(sounding[0].frequencyHz, 440, 2);
  EXPECT_NEAR(sounding[1].frequencyHz, 880, 3);
  EXPECT_NEAR(sounding[1].startSeconds, 0.75, 0.003);
}

// Collections extracted from the real worlds: info counts every song marker
// and body line, and each song's time is what rendering it takes.
TEST(RealCollections, InfoMatchesTheFilesAndTheRenders) {
  const std::filesystem::path worlds = std::filesystem::path(MELOTAR_SHARED_DIR) / "worlds";
  if (!std::filesystem::is_directory(worlds)) GTEST_SKIP() << "no shared worlds at " << worlds;
  TempDirectory dir;
  TempDirectory renders;
  melotar::BatchOptions options;
  for (const auto& entry : std::filesystem::directory_iterator(worlds)) {
    if (entry.path().extension() != ".md") options.worlds.push_back(entry.path());
  }
  options.outputDirectory = dir.path();
  options.dateText = "01-01-2000";
  options.timeText = "00:00:00";
  ASSERT_EQ(melotar::ExtractWorlds(options).failures, 0);

  int checkedRenders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string text = readFile(entry.path());
    const melotar::CollectionInfo info = melotar::DescribeCollection(entry.path().string());
    const std::regex songStart(R"(\r\n; \$SONG (\d+)\r\n)");
    int markers = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), songStart); it != std::sregex_iterator(); ++it) {
      ++markers;
      // The lines between this marker and the next "; $SONG ENDS".
      const std::size_t bodyStart = static_cast<std::size_t>(it->position() + it->length());
      const std::size_t bodyEnd = text.find("; $SONG ENDS", bodyStart);
      const int bodyLines = static_cast<int>(
          std::count(text.begin() + static_cast<long>(bodyStart), text.begin() + static_cast<long>(bodyEnd), '\n'));
      const int number = std::stoi((*it)[1]);
      ASSERT_LE(number, static_cast<int>(info.songs.size())) << entry.path();
      EXPECT_EQ(info.songs[static_cast<std::size_t>(number - 1)].lines, bodyLines) << entry.path() << " " << number;
      EXPECT_GT(info.songs[static_cast<std::size_t>(number - 1)].playingSeconds, 0.0) << entry.path();
    }
    EXPECT_EQ(info.songCount, markers) << entry.path();
    if (info.songs.empty() || checkedRenders >= 3) continue;
    const auto wav = renders / "check.wav";
    melotar::RenderRequest request;
    request.collection = entry.path().string();
    request.songs = {1};
    request.output = wav;
    request.force = true;
    melotar::RenderSongs(request);
    EXPECT_NEAR(static_cast<double>(readSoundFile(wav).samples.size()) / kRate, info.songs[0].playingSeconds, 0.002)
        << entry.path();
    ++checkedRenders;
  }
  EXPECT_GT(checkedRenders, 0);
}

}  // namespace
}  // namespace melotar::testing
