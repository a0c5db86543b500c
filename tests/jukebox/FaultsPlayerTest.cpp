// The player when its input turns hostile: an empty file, a collection cut
// short or overwritten while it plays, a music line of a megabyte, and a
// whole scripted session on the real tone output (for the leak checker).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "JukeboxFixture.h"
#include "jukebox/Jukebox.h"
#include "music/NotationTranslator.h"
#include "platform/TextFile.h"
#include "sound/QueuedToneOutput.h"
#include "sound/VirtualClockSpeaker.h"
#include "terminal/Keys.h"

namespace melotar {
namespace {

namespace fs = std::filesystem;
using testing::Collection;
using testing::CurrentTempDirectory;
using testing::JukeboxFixture;
using testing::Song;
using testing::TextAt;

// Bytes of ZZT's notation and a few that are not, for lines of any length.
std::string NotationNoise(std::size_t length, unsigned seed) {
  static constexpr std::string_view kAlphabet = "abcdefgxtsiqhw3.#!+-0123456789 ABCDEFGTSIQHW;$~\x01\xff";
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string line(length, ' ');
  for (auto& c : line) c = kAlphabet[pick(random)];
  return line;
}

// Three songs of 3,000 lines: about 100 KB, more than the library reads ahead.
std::vector<Song> ThreeLongSongs() {
  return {Song{std::vector<std::string>(3000, "tcdefgab")}, Song{std::vector<std::string>(3000, "tgfedcba")},
          Song{std::vector<std::string>(3000, "tccddeeff")}};
}

class ProgramRun : public ::testing::Test {
 protected:
  CurrentTempDirectory dir;
  TextScreen screen;
  MemoryTerminal terminal;
  testing::RecordingToneOutput tone;
  JukeboxIo io{screen, terminal, tone};
};

// An empty file is a collection without songs, not input past its end.
TEST_F(ProgramRun, EmptyFileEndsWithTheNoSongsMessage) {
  testing::writeFile("empty.tun", "");
  terminal.pushIdle();
  const JukeboxEnd end = RunJukebox(
      io, [] { return 1u; }, "empty.tun");
  EXPECT_EQ(end.exitCode, 1);
  ASSERT_FALSE(end.messages.empty());
  EXPECT_EQ(end.messages[0],
            "The file " + (fs::canonical(dir.path()) / "empty.tun").string() + " holds no songs: nothing to play.");
}

TEST(EmptyLibrary, HeaderPassOverAnEmptyFileFindsNothing) {
  CurrentTempDirectory dir;
  testing::writeFile("empty.tun", "");
  SongLibrary library;
  library.OpenLibrary(OpenCollectionFile("empty.tun"));
  EXPECT_NO_THROW(library.ReadHeaders());
  EXPECT_EQ(library.firstLine(), "");
  EXPECT_NO_THROW(library.IndexAndMeasureSongs());
  EXPECT_EQ(library.songCount(), 0);
}

// A megabyte of notation in which one symbol in 64 sounds (a note, a drum or
// a rest of any length) and the rest only change state or mean nothing: long
// enough to show any cost that grows with the line, short enough in sound to
// run the virtual clock through it in a moment.
std::string SparseNotation(std::size_t length, unsigned seed) {
  static constexpr std::string_view kQuiet = " ><3.+-#!tsiqhw;$~\x01\xff";
  std::string line = NotationNoise(length, seed);
  std::mt19937 random(seed + 1);
  std::uniform_int_distribution<std::size_t> pick(0, kQuiet.size() - 1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i % 64 != 0) line[i] = kQuiet[pick(random)];
  }
  return line;
}

// Jumps in a file of some 200 KB of random lines with every kind of line end,
// across the read buffer's edges and between the kept line starts, return
// what reading from the first line would.
TEST(LibraryJumps, GotoLineInALargeFileMatchesReadingFromTheStart) {
  CurrentTempDirectory dir;
  std::mt19937 random(17);
  // At least one byte a line, so a CR end and the next line cannot read as
  // one CR LF.
  std::uniform_int_distribution<int> length(1, 40);
  std::uniform_int_distribution<int> end(0, 2);
  std::vector<std::string> lines;
  std::string bytes;
  while (bytes.size() < 200 * 1024) {
    std::string line = NotationNoise(static_cast<std::size_t>(length(random)), static_cast<unsigned>(lines.size()));
    lines.push_back(line);
    bytes += line + (end(random) == 0 ? "\r\n" : end(random) == 1 ? "\n" : "\r");
  }
  testing::writeFile("big.tun", bytes);
  SongLibrary library;
  library.OpenLibrary(OpenCollectionFile("big.tun"));
  const int count = static_cast<int>(lines.size());
  std::uniform_int_distribution<int> pick(1, count);
  for (int jump = 0; jump < 3000; ++jump) {
    const int n = jump < 200 ? count - jump : pick(random);  // from the end first, then anywhere
    library.GotoLine(n);
    ASSERT_EQ(library.lineCounter(), n);
    ASSERT_EQ(library.ReadLine(), lines[static_cast<std::size_t>(n - 1)]) << "line " << n;
  }
  library.GotoLine(count + 1);
  EXPECT_TRUE(library.AtEnd());
}

class ChangedUnderThePlayer : public JukeboxFixture {};

// The file changes while it plays: truncated to nothing, cut to half, or
// overwritten with noise of the same size. Playback uses what it reads; the
// end of the file ends the songs; the keys keep working; nothing throws.
TEST_F(ChangedUnderThePlayer, TruncatedOrOverwrittenFilesLeaveTheLoopRunning) {
  const struct {
    const char* name;
    std::function<void(const std::string& original)> change;
  } cases[] = {
      {"truncated to nothing", [](const std::string&) { fs::resize_file("songs.tun", 0); }},
      {"cut to half", [](const std::string& original) { fs::resize_file("songs.tun", original.size() / 2); }},
      {"overwritten with noise",
       [](const std::string& original) {
         // In place, so the open file sees the new bytes.
         testing::writeFile("songs.tun", NotationNoise(original.size(), 7));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state = std::make_unique<JukeboxState>();
    Load(ThreeLongSongs());
    ASSERT_EQ(Passes(50), LoopExit::PassLimit);
    const std::string original = testing::readFile("songs.tun");
    c.change(original);
    // Through every song, back and forth, with passes between.
    for (auto key : {keys::kRight, keys::kRight, keys::kLeft, keys::kDown, keys::kUp, std::string_view(">"),
                     std::string_view("<")}) {
      EXPECT_NO_THROW(EXPECT_EQ(Press(key, 3000), LoopExit::PassLimit)) << key;
    }
    EXPECT_EQ(Press(keys::kEsc), LoopExit::Quit);
  }
}

// A music line of a megabyte, symbol by symbol through the translator on
// the real tone output over the virtual clock.
TEST(HugeMusicLine, OneMegabyteLinePlaysToItsEndOnTheVirtualClock) {
  VirtualClockSpeaker speaker;
  QueuedToneOutput tones(speaker);
  JukeboxState state;
  const std::string line = SparseNotation(1 << 20, 11);
  std::int32_t position = 1;
  std::int64_t symbols = 0;
  std::int64_t redraws = 0;
  const MeterRedraw redraw = [&redraws] { ++redraws; };
  tones.playMusic("mfmno2l32t137");
  while (position <= static_cast<std::int32_t>(line.size())) {
    const std::int32_t before = position;
    PlaySymbol(state, tones, line, position, redraw);
    ASSERT_GE(position, before) << "the position never goes back";
    ++position;  // as the line loop does after each symbol
    ++symbols;
  }
  EXPECT_EQ(tones.pendingNotes(), 0);
  EXPECT_LE(tones.queuedEntries(), 38);
  EXPECT_GT(speaker.elapsedTicks(), 0);
  EXPECT_GT(symbols, static_cast<std::int64_t>(line.size() / 2));
}

// The line loop on a collection whose first song is one line of a megabyte:
// passes run symbol by symbol, the screen does not scroll, and the keys
// still move on to the next song.
TEST_F(ChangedUnderThePlayer, MegabyteLineInACollectionPlaysAndTheKeysWork) {
  Load({Song{{SparseNotation(1 << 20, 3)}}, Song{{"cdefg"}}});
  ASSERT_EQ(Passes(5000), LoopExit::PassLimit);
  EXPECT_EQ(state->currentSong, 1);
  EXPECT_GT(state->symbolPosition, 1000);
  // The line wraps over the rows below it, as on DOS, but never scrolls the
  // screen: the percentage stays on row 3 and the song row on row 6.
  EXPECT_EQ(TextAt(screen, 3, 28, 2), "- ");
  EXPECT_EQ(TextAt(screen, 6, 7, 11), "Song 1 of 2");
  EXPECT_EQ(Press(keys::kRight, 3), LoopExit::PassLimit);
  EXPECT_EQ(state->currentSong, 2);
  EXPECT_EQ(state->currentMusicLine, "cdefg");
}

// A whole session on the real tone output: browser, play, every command,
// naming, Load and a second collection, Escape. Run under the leak checker
// this proves that a full run frees what it takes.
TEST_F(ProgramRun, ScriptedSessionOnTheRealToneOutputEndsCleanly) {
  VirtualClockSpeaker speaker;
  QueuedToneOutput tones(speaker);
  JukeboxIo realIo{screen, terminal, tones};
  fs::create_directory("music");
  testing::writeFile("music/set.tun",
                     Collection({Song{{"tcdefg", "x1x2x3", "i.c#d!e3f"}}, Song{{"q+c-d>e<f", "hcw9"}}}));
  terminal.pushIdle(2);
  terminal.pushKeys({keys::kDown, keys::kEnter});  // into music
  terminal.pushIdle();
  terminal.pushKeys({keys::kDown, keys::kEnter});  // set.tun
  for (auto key : {"r", "v", "v", keys::kRight.data(), "a", "p", "s", "p", ">", "<", keys::kDown.data(),
                   keys::kUp.data(), keys::kLeft.data()}) {
    terminal.pushIdle(3);
    terminal.pushKey(key);
  }
  terminal.pushIdle(3);
  terminal.pushKey("n");
  terminal.pushText("Night");
  terminal.pushKey(keys::kEnter);
  terminal.pushIdle(3);
  terminal.pushKey("l");
  terminal.pushIdle(2);
  terminal.pushKeys({keys::kDown, keys::kEnter});
  terminal.pushIdle();
  terminal.pushKeys({keys::kDown, keys::kEnter});
  terminal.pushIdle(5);
  terminal.pushKey(keys::kEsc);
  const JukeboxEnd end = RunJukebox(realIo, [] { return 3u; });
  EXPECT_EQ(end.exitCode, 0);
  EXPECT_TRUE(end.messages.empty());
  const std::string written = testing::readFile("music/set.tun");
  EXPECT_NE(written.find(" Night\r\n"), std::string::npos) << written;
  EXPECT_GT(speaker.elapsedTicks(), 0);
}

}  // namespace
}  // namespace melotar
