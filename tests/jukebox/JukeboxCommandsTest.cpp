/*
 * Tests what the jukebox's keys do to files and screen, at two levels. NamingTest steps the line
 * loop pass by pass from a known place in a song and compares the collection file byte for byte,
 * so that a refused name is seen to leave it alone. ProgramTest calls RunJukebox from start-up to
 * the closing messages, with the key script standing for the user. There the number and order of
 * idle polls matter: start-up takes one, and a poll too few lets a later key be read too early. A
 * script that runs out throws ScriptExhausted, which serves to stop the program under a prompt or
 * message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "JukeboxFixture.h"
#include "common/RunTimeError.h"
#include "jukebox/ErrorPolicy.h"
#include "jukebox/Jukebox.h"
#include "jukebox/MainLoop.h"
#include "jukebox/StartUp.h"
#include "support/WorldWriter.h"
#include "support/ZipWriter.h"
#include "terminal/Keys.h"

namespace melotar {
namespace {

namespace fs = std::filesystem;
using testing::Collection;
using testing::CurrentTempDirectory;
using testing::JukeboxFixture;
using testing::Song;
using testing::TextAt;

// A world of two songs on one board.
std::string TwoSongWorld() {
  // Both tunes sit on the second board; the title board has no objects and so brings no song.
  testing::BoardSpec hall{"Hall", {}, "", 0};
  hall.objects.push_back(testing::ObjectSpec{10, 5, "@organ\r#play cdefgab\r", std::nullopt});
  hall.objects.push_back(testing::ObjectSpec{20, 7, "@bell\r\r\r\r\r\r#play tcdcdcdc\r", std::nullopt});
  return testing::WorldWriter(testing::WorldFormat::Zzt).write("TOWN", {testing::BoardSpec{"Title", {}, "", 0}, hall});
}

// The three lines of a song differ, so the line now playing tells how far the reading has come.
std::vector<Song> TwelveSongs() {
  std::vector<Song> songs;
  for (int k = 1; k <= 12; ++k) songs.push_back(Song{{"cdefgab", "gfedcba", "ccddeeff"}});
  return songs;
}

class NamingTest : public JukeboxFixture {
 protected:
  // Plays into song 12, line 2, so that naming must restore a position that
  // is not a song start.
  void LoadAndGoToSongTwelve() {
    // The order counts: the first pass brings the loop into play, one Left lands on the last song,
    // and ">" moves on to its second line. The copy of the file is taken last, as the state that
    // later comparisons start from.
    Load(TwelveSongs());
    ASSERT_EQ(Passes(1), LoopExit::PassLimit);
    Press(keys::kLeft);
    ASSERT_EQ(state->currentSong, 12);
    Press(">");
    ASSERT_EQ(state->currentMusicLine, "gfedcba");
    original = testing::readFile("songs.tun");
  }
  // Only queues the keys; nothing is typed until the test runs the next pass, which reads the
  // whole dialogue.
  void Name(std::string_view typed) {
    terminal.pushKey("n");
    terminal.pushText(typed);
    terminal.pushKey(keys::kEnter);
  }
  std::string original;
};

// The title is added after the end of the file, with the song's number in it and a CR LF end, and
// the rest of the file stays byte for byte the same. The library knows the new title at once,
// without loading again.
TEST_F(NamingTest, NameIsAppendedAsATitleLineAndPlaybackGoesOn) {
  LoadAndGoToSongTwelve();
  Name("Evening walk");
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  EXPECT_EQ(testing::readFile("songs.tun"), original + "; $SONG TITLE 12 Evening walk\r\n");
  EXPECT_EQ(state->library.songTitle(12), "Evening walk");
  // Text rows 10 and 11, which held the prompt and the typed name, are blank again.
  EXPECT_EQ(TextRow(10), std::string(50, ' '));
  EXPECT_EQ(TextRow(11), std::string(50, ' '));
  // Reading goes on where it stopped; the title shows from the next line.
  Press(">");
  EXPECT_EQ(state->currentMusicLine, "ccddeeff");
  EXPECT_EQ(TextAt(screen, 22, 7, 24), "Song Title: Evening walk");
}

// A capital N works like the small one. Text row 10 is screen row 13, and the typed name begins at
// column 9 of the row below, after the colon and a blank. The x taken back must leave a blank
// cell.
TEST_F(NamingTest, PromptAsksOnTextRowTenAndEchoesWithBackspace) {
  LoadAndGoToSongTwelve();
  terminal.pushKey("N");
  terminal.pushText("Evening walkx");
  terminal.pushKey(keys::kBackspace);
  EXPECT_THROW(Passes(1), ScriptExhausted);  // stops while the name is typed
  EXPECT_EQ(TextAt(terminal.presented(), 13, 7, 50), "Name this song, or press Enter to cancel:         ");
  EXPECT_EQ(TextAt(terminal.presented(), 14, 7, 16), ": Evening walk  ");
  EXPECT_EQ(terminal.presented().cell(14, 9).fg, 15);
  EXPECT_EQ(terminal.presented().cell(14, 9).bg, 7);
}

// An empty name is the way to cancel: no title line is written, not even an empty one.
TEST_F(NamingTest, EnterAloneWritesNothing) {
  LoadAndGoToSongTwelve();
  Name("");
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  EXPECT_EQ(testing::readFile("songs.tun"), original);
  EXPECT_EQ(TextRow(10), std::string(50, ' '));
}

// The sixty characters must stay more than kMaxSongNameLength, or the test would no longer see a
// cut. Enter still ends the input after the surplus keys.
TEST_F(NamingTest, NameIsCutAtTheLengthOfTheTextRow) {
  LoadAndGoToSongTwelve();
  Name(std::string(60, 'z'));
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  EXPECT_EQ(state->library.songTitle(12), std::string(kMaxSongNameLength, 'z'));
}

// The exception shows that the message waits for a key: a pass that went on by itself would have
// ended normally.
TEST_F(NamingTest, ReadOnlyFileGetsAMessageAndStaysAsItWas) {
  LoadAndGoToSongTwelve();
  fs::permissions("songs.tun", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Name("Evening walk");
  EXPECT_THROW(Passes(1), ScriptExhausted);  // waits for a key under the message
  EXPECT_EQ(TextAt(terminal.presented(), 13, 7, 50), "Not named: the file is read-only                  ");
  EXPECT_EQ(TextAt(terminal.presented(), 14, 7, 21), "Press a key to go on.");
  EXPECT_EQ(testing::readFile("songs.tun"), original);
}

// The library must not keep a title that the file did not get. ">" then gives the third line, so
// the failed attempt has used up none of the song.
TEST_F(NamingTest, AfterTheMessagePlaybackGoesOnWhereItWas) {
  LoadAndGoToSongTwelve();
  fs::permissions("songs.tun", fs::perms::owner_read);
  Name("Evening walk");
  terminal.pushKey(" ");
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  EXPECT_EQ(TextRow(10), std::string(50, ' '));
  EXPECT_EQ(state->library.songTitle(12), "");
  Press(">");
  EXPECT_EQ(state->currentMusicLine, "ccddeeff");
  EXPECT_EQ(testing::readFile("songs.tun"), original);
}

// Refusals that write nothing anywhere: the message, then playback goes on.
TEST_F(NamingTest, RefusedNamesAndFilesGetAMessageAndNothingIsWritten) {
  // The first three names hold text that has a meaning in a collection file, so writing them could
  // change how the file is read. In the fourth the name is fine, but the path now leads to another
  // file.
  const struct {
    const char* name;
    std::string typed;
    bool replaceByLink;
    const char* message;
  } cases[] = {
      {"a header marker", "Best $TITLE ever", false, "Not named: the name holds the marker $TITLE"},
      {"a song end marker", "Last $SONG ENDS here", false, "Not named: the name holds the marker $SONG ENDS"},
      {"a song marker", "The $SONG 3 remix", false, "Not named: the name holds the marker $SONG"},
      {"the file replaced by a link", "Evening walk", true, "Not named: the file is no longer the one playing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state for each case, so that titles and positions from the one before cannot show up
    // here.
    state = std::make_unique<JukeboxState>();
    LoadAndGoToSongTwelve();
    testing::writeFile("other.tun", "; another collection\r\n");
    // Renaming keeps the file itself, only under the name moved.tun, while songs.tun becomes a
    // link to a different one. Going by the path alone would append the title to other.tun.
    if (c.replaceByLink) {
      fs::rename("songs.tun", "moved.tun");  // still the file being played
      fs::create_symlink("other.tun", "songs.tun");
    }
    Name(c.typed);
    EXPECT_THROW(Passes(1), ScriptExhausted);  // waits for a key under the message
    EXPECT_EQ(TextAt(terminal.presented(), 13, 7, 50),
              std::string(c.message) + std::string(50 - std::string_view(c.message).size(), ' '));
    EXPECT_EQ(testing::readFile("other.tun"), "; another collection\r\n");
    // The collection is looked up under the name it has by now.
    EXPECT_EQ(testing::readFile(c.replaceByLink ? "moved.tun" : "songs.tun"), original);
    EXPECT_EQ(state->library.songTitle(12), "");
    // Removing a link removes the link, not its target, and removing a name that does not exist is
    // no error, so both lines suit all four cases. The next load then finds no leftover under
    // songs.tun.
    fs::remove("songs.tun");
    fs::remove("moved.tun");
  }
}

// The whole program on the memory terminal: browser, start-up, loop, ends.
class ProgramTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, so io comes after the screen, terminal
  // and tone output it is made from.
  CurrentTempDirectory dir;
  TextScreen screen;
  MemoryTerminal terminal;
  testing::RecordingToneOutput tone;
  JukeboxIo io{screen, terminal, tone};

  JukeboxEnd Run() {
    // The callable gives the same number at each call, so a run depends on the key script alone.
    return RunJukebox(io, [] { return 7u; });
  }
  // The key start-up discards and the browser's first poll.
  void StartUpPolls() { terminal.pushIdle(2); }
};

// Leaving the browser without a file is a normal end, with exit code 0, although the message
// carries an error number. The message is also printed at the top of the screen in grey on black.
TEST_F(ProgramTest, NoFileChosenSaysSoAfterward) {
  StartUpPolls();
  terminal.pushKey(keys::kEsc);
  const JukeboxEnd end = Run();
  EXPECT_EQ(end.exitCode, 0);
  const std::vector<std::string> expected = {"You must select a file. (error 1)", "",
                                             "Thank you for using JUKEBOX v2.2.", ""};
  EXPECT_EQ(end.messages, expected);
  EXPECT_EQ(TextAt(screen, 1, 1, 33), "You must select a file. (error 1)");
  EXPECT_EQ(screen.cell(1, 1).fg, 7);
  EXPECT_EQ(screen.cell(1, 1).bg, 0);
}

// The same file has two outcomes: picked in the browser it costs only a message on row 21 and
// another choice, while given at the start there is no browser to go back to and the program ends
// with exit code 1.
TEST_F(ProgramTest, ACollectionWithoutSongsChosenInTheBrowserKeepsTheBrowserGivenAtTheStartEnds) {
  testing::writeFile(
      "empty.tun", "; Melotar File v1.0\r\n; $TITLE \r\n; $SONGS BEGIN\r\n; $SONG ENDS\r\n; $SONGS END\r\n; $EOF\r\n");
  StartUpPolls();
  terminal.pushKeys({keys::kDown, keys::kEnter});  // empty.tun: back in the browser, at it
  terminal.pushIdle();
  terminal.pushKey(keys::kEsc);
  EXPECT_EQ(Run().exitCode, 0);
  const std::string info = TextAt(terminal.presented(), 21, 7, 50);
  EXPECT_EQ(info, "empty.tun holds no songs" + std::string(26, ' '));
  EXPECT_EQ(terminal.presented().cell(5 + 1, 8).bg, 1);  // empty.tun still highlighted
  EXPECT_EQ(TextAt(terminal.presented(), 6, 8, 9), "empty.tun");

  // Named on the command line, the file ends the program as documented.
  terminal.pushIdle();
  // One idle poll is enough here, as only start-up asks for a key and no browser opens.
  const JukeboxEnd end = RunJukebox(
      io, [] { return 7u; }, "empty.tun");
  EXPECT_EQ(end.exitCode, 1);
  ASSERT_FALSE(end.messages.empty());
  // The message names the full path although the argument was a bare file name.
  EXPECT_EQ(end.messages[0],
            "The file " + (fs::canonical(dir.path()) / "empty.tun").string() + " holds no songs: nothing to play.");
  EXPECT_EQ(end.messages[2], "Thank you for using JUKEBOX v2.2.");
}

// A link to nowhere is still listed, since its name exists, and fails only when opened. The reason
// takes its place on the information row, and Escape then ends the program with exit code 0.
TEST_F(ProgramTest, AFileThatCannotBeOpenedKeepsTheBrowserAndSaysWhy) {
  fs::create_symlink("nowhere", "gone.tun");
  StartUpPolls();
  terminal.pushKeys({keys::kDown, keys::kEnter});
  terminal.pushIdle();
  terminal.pushKey(keys::kEsc);
  EXPECT_EQ(Run().exitCode, 0);
  EXPECT_EQ(TextAt(terminal.presented(), 21, 7, 50), "Can't play gone.tun: File not found" + std::string(15, ' '));
}

// Entering music changes the current directory, so the test covers both playing from there and the
// way back at the end.
TEST_F(ProgramTest, PlaysTheChosenFileAndEscapeEnds) {
  fs::create_directory("music");
  testing::writeFile("music/set.tun", Collection({Song{{"tcdefg"}}, Song{{"gfedc"}}}));
  StartUpPolls();
  terminal.pushKeys({keys::kDown, keys::kEnter});  // into music
  terminal.pushIdle();                             // the new listing's first poll
  terminal.pushKeys({keys::kDown, keys::kEnter});  // set.tun
  terminal.pushIdle(3);                            // the flush, then two passes without keys
  terminal.pushKey(keys::kEsc);
  const JukeboxEnd end = Run();
  EXPECT_EQ(end.exitCode, 0);
  EXPECT_TRUE(end.messages.empty());
  const std::vector<std::string> strings = {"mfmno2l32t137", "mb", "L32", "mb", "C32"};
  // The list is compared whole, so a string left out, sent twice or sent in another order fails.
  EXPECT_EQ(tone.musicStrings(), strings);
  EXPECT_EQ(fs::current_path(), fs::canonical(dir.path()));  // Escape went back to the start directory
  EXPECT_EQ(TextAt(terminal.presented(), 3, 6, 19), "Melotar Player v2.2");
  EXPECT_EQ(TextAt(terminal.presented(), 21, 62, 16), "ABCDEFG012456789");
}

// Choosing the file left the current directory in music; the second browser has to start from
// where the program was started instead.
TEST_F(ProgramTest, LoadRestartsWithTheBrowserInTheStartDirectory) {
  fs::create_directory("music");
  testing::writeFile("music/set.tun", Collection({Song{{"tcdefg"}}}));
  StartUpPolls();
  terminal.pushKeys({keys::kDown, keys::kEnter});
  terminal.pushIdle();
  terminal.pushKeys({keys::kDown, keys::kEnter});
  terminal.pushIdle(2);
  terminal.pushKey("l");
  // After L, start-up runs once more and needs its two idle polls again.
  StartUpPolls();
  terminal.pushKey(keys::kEsc);
  const JukeboxEnd end = Run();
  ASSERT_FALSE(end.messages.empty());
  EXPECT_EQ(end.messages[0], "You must select a file. (error 1)");
  // The second browser listed the start directory: ".." and music, no TUN.
  EXPECT_EQ(fs::current_path(), fs::canonical(dir.path()));
}

// The world lies in a folder of the ZIP, so the browser must remember the folder and the entry,
// not just the ZIP file.
TEST_F(ProgramTest, LoadAfterAWorldOfAZipOpensTheBrowserInTheZipAgain) {
  testing::WriteZip("game.zip", {{"set/TOWN.ZZT", TwoSongWorld()}});
  terminal.pushIdle(2);  // the discarded key, the ZIP's first poll
  terminal.pushKeys({keys::kDown, keys::kEnter});
  terminal.pushIdle();
  terminal.pushKeys({keys::kDown, keys::kEnter});  // set/TOWN.ZZT
  terminal.pushIdle(2);
  terminal.pushKey("l");
  terminal.pushIdle(3);  // the end of the pass's keys, the discarded key, the browser's first poll
  terminal.pushKey(keys::kEsc);
  const JukeboxEnd end = RunJukebox(
      io, [] { return 7u; }, "game.zip");
  EXPECT_EQ(end.exitCode, 0);
  // The second browser showed the folder the world was chosen in, at it.
  EXPECT_EQ(TextAt(terminal.presented(), 22, 7, 23), "1 world in game.zip/set");
  EXPECT_EQ(TextAt(terminal.presented(), 6, 8, 8), "TOWN.ZZT");
  EXPECT_EQ(terminal.presented().cell(6, 8).bg, 1);
}

// Two limits apply to one title. The library keeps 48 characters: 38 of the board's name and the
// 10 of ": organist", with no mark for the cut. The screen row has 39 cells from column 19: 28 of
// the board's name, a tilde and the same 10.
TEST_F(ProgramTest, AWorldsLongBoardTitleIsCutSoTheObjectShows) {
  testing::BoardSpec hall{"The Great Hall of the Mountain King Below", {}, "", 0};
  hall.objects.push_back(testing::ObjectSpec{10, 5, "@organist\r#play cdefgab\r", std::nullopt});
  testing::writeFile("hall.zzt", testing::WorldWriter(testing::WorldFormat::Zzt).write("HALL", {hall}));
  // Loads and runs one pass without RunJukebox, so that the state can be looked into afterward.
  JukeboxState state;
  ASSERT_EQ(LoadCollectionForPlayback(state, io, "hall.zzt"), StartUpOutcome::Ready);
  LineLoop loop(state, io);
  loop.Run(1);
  // 39 cells after "Song Title: ": the board's part cut, the object whole.
  // The title line keeps the object whole too (48 characters).
  EXPECT_EQ(state.library.songTitle(1), "The Great Hall of the Mountain King Be: organist");
  EXPECT_EQ(TextAt(screen, 22, 19, 39), "The Great Hall of the Mounta~: organist");
}

TEST_F(ProgramTest, RunTimeErrorIsReportedWithNumberMessageAndPlace) {
  testing::writeFile("set.tun", Collection({Song{{"tcdefg"}}}));
  // This is the first string start-up sends, as the list in the playing test shows, so the failure
  // comes before a note of the song.
  tone.failOnMusic("mfmno2l32t137");
  StartUpPolls();
  terminal.pushKeys({keys::kDown, keys::kEnter});
  // The error must not leave RunJukebox as an exception: it becomes exit code 1 and a message, and
  // the closing thanks still follow.
  const JukeboxEnd end = Run();
  EXPECT_EQ(end.exitCode, 1);
  const std::vector<std::string> expected = {"JUKEBOX stopped: Illegal function call (error 5) in playMusic", "",
                                             "Thank you for using JUKEBOX v2.2.", ""};
  EXPECT_EQ(end.messages, expected);
}

// The place is optional; without one the text ends after the error number, with no dangling "in".
TEST(ErrorPolicyTest, DescribesNumberMessageAndWhere) {
  EXPECT_EQ(DescribeRunTimeError(RunTimeError(62, "songs.tun")), "Input past end of file (error 62) in songs.tun");
  EXPECT_EQ(DescribeRunTimeError(RunTimeError(53)), "File not found (error 53)");
}

}  // namespace
}  // namespace melotar
