#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "JukeboxFixture.h"
#include "common/NumberText.h"
#include "jukebox/Commands.h"
#include "jukebox/MainLoop.h"
#include "jukebox/PlayerMouse.h"
#include "jukebox/Shuffle.h"
#include "jukebox/SongScreen.h"
#include "terminal/Keys.h"

namespace melotar {
namespace {

using testing::Collection;
using testing::CurrentTempDirectory;
using testing::JukeboxFixture;
using testing::Song;
using testing::TextAt;

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

using LoopTest = JukeboxFixture;

TEST_F(LoopTest, StartUpRowsBeforeTheFirstPass) {
  Load({Song{{"tcdefg"}}, Song{{"x"}}});
  EXPECT_EQ(TextRow(2, 15), "Title: Test set");
  EXPECT_EQ(TextRow(3, 12), "Song 0 of 2 ");
  EXPECT_EQ(TextAt(screen, 5, 48, 10), "Repeat All");
  EXPECT_EQ(TextAt(screen, 8, 7, 51), "Play  Stop  pAuse  Load  \x11 Back  Next \x10  < Seek >  ");
  EXPECT_EQ(screen.cell(8, 7).fg, 15);
  EXPECT_EQ(screen.cell(8, 13).fg, 8);
  EXPECT_EQ(state->currentMusicLine, "tcdefg");
  EXPECT_FALSE(screen.cursorVisible());
}

TEST_F(LoopTest, PassInPlayShowsStatusRowsAndPlayedPartOfTheLine) {
  Load({Song{{"tcdefg", "gfedc"}}, Song{{"x"}}});
  ASSERT_EQ(Passes(2), LoopExit::PassLimit);
  // Second pass of the first line: position 2.
  EXPECT_EQ(TextRow(3, 13), "Song 1 of 2  ");
  EXPECT_EQ(TextRow(7), Padded("Line: 1  Octave: 2  Speed: 32   ", 50));
  EXPECT_EQ(TextRow(8, 45), Padded("tcdefg", 45));
  EXPECT_EQ(screen.cell(11, 7).fg, 15);  // "t" just played: white
  EXPECT_EQ(screen.cell(11, 8).fg, 0);   // still to come: black
  EXPECT_EQ(screen.cell(11, 8).bg, 7);
  EXPECT_EQ(TextAt(screen, 3, 28, 8), "- 50%   ");
  EXPECT_EQ(screen.cell(3, 30).fg, 14);
  const std::vector<std::string> strings = {"mfmno2l32t137", "mb", "L32", "mb", "C32"};
  EXPECT_EQ(tone.musicStrings(), strings);

  ASSERT_EQ(Passes(1), LoopExit::PassLimit);  // position 3: "tc" played, "c" white
  EXPECT_EQ(screen.cell(11, 7).fg, 8);
  EXPECT_EQ(screen.cell(11, 8).fg, 15);
  EXPECT_EQ(screen.cell(11, 9).fg, 0);
}

TEST_F(LoopTest, PassInStopShowsNoLineAndPlaysOneSilentTick) {
  Load({Song{{"cdefgab"}}});
  ASSERT_EQ(Passes(2), LoopExit::PassLimit);
  Press("s");  // read in the third pass; song 1 stays current
  EXPECT_EQ(state->playMode, PlayMode::Stop);
  EXPECT_EQ(screen.cell(8, 13).fg, 15);  // "Stop" lit
  EXPECT_EQ(screen.cell(8, 7).fg, 8);
  tone.clearCalls();
  ASSERT_EQ(Passes(3), LoopExit::PassLimit);
  EXPECT_EQ(TextRow(8, 45), std::string(45, ' '));
  const std::vector<testing::ToneCall> silence(3, testing::ToneCall{0, 1.0f});
  EXPECT_EQ(tone.tones(), silence);
  EXPECT_TRUE(tone.musicStrings().empty());

  Press("p", 2);  // Play starts the line from its first symbol
  EXPECT_EQ(tone.musicStrings(), (std::vector<std::string>{"mb", "C32", "mb", "D32"}));
}

TEST_F(LoopTest, PassInPauseBlinksTheLineAndHoldsThePosition) {
  Load({Song{{"cdefgab"}}});
  ASSERT_EQ(Passes(3), LoopExit::PassLimit);
  Press("A");
  const std::int32_t held = state->symbolPosition;
  tone.clearCalls();
  ASSERT_EQ(Passes(4), LoopExit::PassLimit);
  EXPECT_EQ(state->symbolPosition, held);
  EXPECT_TRUE(screen.cell(11, 7).blink);
  EXPECT_EQ(screen.cell(11, 7).fg, 0);
  EXPECT_EQ(TextRow(8, 7), "cdefgab");
  EXPECT_EQ(screen.cell(8, 20).fg, 15);  // "pAuse" lit
  EXPECT_EQ(tone.tones().size(), 4u);
  EXPECT_TRUE(tone.musicStrings().empty());
  Press("P");
  EXPECT_EQ(tone.musicStrings(), (std::vector<std::string>{"mb", "F32"}));  // the held symbol plays
}

TEST_F(LoopTest, PauseAtTheFirstSymbolHoldsItAndPlayStartsThere) {
  Load({Song{{"cdefgab"}}});
  terminal.pushIdle();  // passes over the key flush at the start of the line
  terminal.pushKey("a");
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);  // pass 1 reads the key: nothing played
  std::vector<std::int32_t> positions;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Passes(1), LoopExit::PassLimit);
    positions.push_back(state->symbolPosition);
  }
  // Each pass steps back to 1 and the pass's move to the next symbol brings it to 2 again.
  EXPECT_EQ(positions, (std::vector<std::int32_t>{2, 2, 2}));
  EXPECT_EQ(tone.musicStrings(), (std::vector<std::string>{"mfmno2l32t137"}));
  Press("p");
  EXPECT_EQ(tone.musicStrings(), (std::vector<std::string>{"mfmno2l32t137", "mb", "C32"}));
}

TEST_F(LoopTest, SongGridWithEighteenSongsHasTwoRows) {
  std::vector<Song> songs(18, Song{{"cdefgab"}});
  Load(songs);
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  EXPECT_EQ(TextAt(screen, 21, 7, 52), " 2  3  4  5  6  7  8  9  10 11 12 13 14 15 16 17 18 ");
  EXPECT_EQ(TextAt(screen, 20, 55, 3), " 1 ");
  EXPECT_EQ(screen.cell(20, 56).fg, 15);  // the current song
  EXPECT_EQ(screen.cell(21, 8).fg, 8);
  EXPECT_EQ(screen.cell(21, 8).bg, 7);
}

TEST_F(LoopTest, SongTitleRowShowsUpToThirtyNineCharacters) {
  const std::string title39(39, 'a');
  const std::string title40 = std::string(36, 'b') + "cdef";
  Load({Song{{"cdefgab"}}, Song{{"cdefgab"}}, Song{{"cdefgab"}}},
       {"; $SONG TITLE 1 " + title39, "; $SONG TITLE 2 " + title40});
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  EXPECT_EQ(TextAt(screen, 22, 7, 51), "Song Title: " + title39);
  Press(keys::kRight);
  EXPECT_EQ(TextAt(screen, 22, 7, 52), Padded("Song Title: " + std::string(36, 'b') + "...", 52));
  Press(keys::kRight);  // song 3 has no title: nothing of the last one stays
  EXPECT_EQ(TextAt(screen, 22, 7, 52), Padded("Song Title: ", 52));
}

TEST_F(LoopTest, PercentageKeepsSixCharacters) {
  const struct {
    std::int32_t done;
    std::int32_t length;
    const char* text;
  } cases[] = {{1, 321, " .3115"}, {1, 3, " 33.33"}, {1, 2, " 50"}, {2, 3, " 66.66"},
               {3, 3, " 100"},     {0, 5, " 0"},     {0, 0, " 0"},  {1, 0, " 0"}};
  for (const auto& c : cases) EXPECT_EQ(ProgressPercentText(c.done, c.length), c.text) << c.done << "/" << c.length;

  Load({Song{std::vector<std::string>(321, "c")}});
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  EXPECT_EQ(TextAt(screen, 3, 28, 8), "- .3115%");
  // Divisor 16: no bar cell done yet, 320 / 16 = 20 blanks left.
  EXPECT_EQ(ProgressDivisor(321), 16);
  EXPECT_EQ(ProgressDivisor(320), 14);
  EXPECT_EQ(ProgressDivisor(20), 1);
  EXPECT_EQ(ProgressDivisor(21), 2);
}

TEST_F(LoopTest, ProgressBarGrowsWithTheLinesDone) {
  Load({Song{{"c", "d", "e", "f"}}});
  ASSERT_EQ(Passes(3), LoopExit::PassLimit);  // third line
  EXPECT_EQ(TextAt(screen, 6, 7, 20), "Song 1 of 1  \xDB\xDB\xDB    ");
  EXPECT_EQ(screen.cell(6, 20).fg, 15);
  EXPECT_EQ(screen.cell(6, 20).bg, 0);
}

TEST_F(LoopTest, LongLineWrapsAndTheWhiteMarkFollowsItWithoutScrolling) {
  std::string line;
  while (line.size() < 100) line += "cdefgab";
  Load({Song{{line}}});
  screen.locate(1, 1);
  screen.print("TOP");
  ASSERT_EQ(Passes(80), LoopExit::PassLimit);  // position 80: symbol 79 just played
  EXPECT_EQ(TextAt(screen, 12, 1, 10), line.substr(74, 10));
  EXPECT_EQ(screen.cell(12, 5).fg, 15);
  EXPECT_EQ(screen.cell(12, 4).fg, 8);
  EXPECT_EQ(screen.cell(12, 6).fg, 0);
  EXPECT_EQ(TextAt(screen, 1, 1, 3), "TOP");
}

TEST_F(LoopTest, ProgressBarOfAHugeSongStopsAtTheScreenEnd) {
  Load({Song{std::vector<std::string>(30000, "cdefgab")}});
  screen.locate(1, 1);
  screen.print("TOP");
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  EXPECT_EQ(TextAt(screen, 1, 1, 3), "TOP");  // 1875 bar cells would have scrolled the screen
  // 1/30000 of the song is " 3.333333333333333D-03": six characters keep " 3.333".
  EXPECT_EQ(TextAt(screen, 3, 28, 8), "- 3.333%");
}

TEST_F(LoopTest, ArrowKeysWithFiveSongs) {
  std::vector<Song> songs;
  for (int k = 1; k <= 5; ++k) songs.push_back(Song{{"c" + std::to_string(k), "x"}});
  Load(songs);
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  const struct {
    std::string_view key;
    std::int32_t song;
  } steps[] = {{keys::kLeft, 5}, {keys::kRight, 1}, {keys::kRight, 2}, {keys::kDown, 5},
               {keys::kLeft, 4}, {keys::kUp, 1},    {keys::kUp, 1},    {keys::kRight, 2}};
  for (const auto& step : steps) {
    Press(step.key);
    EXPECT_EQ(state->currentSong, step.song) << keys::keyName(step.key);
    EXPECT_EQ(state->currentMusicLine, "c" + std::to_string(step.song));
  }
}

// Up and Down move by a row of the song grid, 17 songs, and stop at the first
// and the last song rather than wrap.
TEST_F(LoopTest, UpAndDownMoveByAGridRowOfSeventeenSongs) {
  std::vector<Song> songs;
  for (int k = 1; k <= 40; ++k) songs.push_back(Song{{"c" + std::to_string(k), "x"}});
  Load(songs);
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  const struct {
    std::string_view key;
    std::int32_t song;
  } steps[] = {{keys::kDown, 18}, {keys::kDown, 35}, {keys::kDown, 40}, {keys::kUp, 23},
               {keys::kUp, 6},    {keys::kUp, 1},    {keys::kLeft, 40}, {keys::kUp, 23}};
  for (const auto& step : steps) {
    Press(step.key);
    EXPECT_EQ(state->currentSong, step.song) << keys::keyName(step.key);
    EXPECT_EQ(state->currentMusicLine, "c" + std::to_string(step.song));
  }
}

TEST(PlayerMouseTest, ClicksStandForTheButtonsKeysAndTheSongNumbersShown) {
  // 18 songs: 18 down to 2 on row 21 (columns 55 to 7), 1 on row 20.
  const struct {
    int row, col;
    std::optional<std::int32_t> song;
  } cells[] = {
      {21, 56, 18},
      {21, 57, 18},
      {21, 55, std::nullopt},  // 17's trailing blank covers 18's leading one
      {21, 53, 17},
      {21, 8, 2},
      {20, 56, 1},
      {20, 57, std::nullopt},
      {19, 56, std::nullopt},
      {21, 6, std::nullopt},
  };
  for (const auto& c : cells) EXPECT_EQ(SongNumberAt(18, 1, c.row, c.col), c.song) << c.row << "," << c.col;

  JukeboxState state;
  const struct {
    int row, col;
    std::string key;
  } buttons[] = {
      {8, 7, "P"},
      {8, 10, "P"},
      {8, 11, ""},
      {8, 13, "S"},
      {8, 19, "A"},
      {8, 26, "L"},
      {8, 32, std::string(keys::kLeft)},
      {8, 45, std::string(keys::kRight)},
      {8, 48, "<"},
      {8, 55, ">"},
      {8, 56, ""},
      {9, 7, ""},
  };
  for (const auto& b : buttons) {
    EXPECT_EQ(PlayerClickKey(state, MouseClick{b.row, b.col, false}), b.key) << b.row << "," << b.col;
  }
  EXPECT_EQ(PlayerClickKey(state, MouseClick{8, 7, false, MouseClick::Button::WheelDown}), "");
  EXPECT_EQ(SongOfClickKey(SongClickKey(123)), 123);
  EXPECT_EQ(SongOfClickKey("P"), std::nullopt);
  EXPECT_EQ(SongOfClickKey(keys::kRight), std::nullopt);
}

TEST_F(LoopTest, AClickOnASongNumberPlaysItAndOnAButtonDoesWhatItsKeyDoes) {
  std::vector<Song> songs;
  for (int k = 1; k <= 5; ++k) songs.push_back(Song{{"c" + std::to_string(k) + "defgabcdefgab"}});
  Load(songs);
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  // Songs 5 to 1 stand at columns 55, 52, 49, 46 and 43 of row 21.
  terminal.pushClick(21, 50);
  Passes(1);
  EXPECT_EQ(state->currentSong, 3);
  EXPECT_EQ(state->currentMusicLine, "c3defgabcdefgab");
  terminal.pushClick(8, 14);  // Stop
  Passes(1);
  EXPECT_EQ(state->playMode, PlayMode::Stop);
  EXPECT_EQ(state->currentSong, 1);
  // A click on a song number plays it, from Stop too.
  terminal.pushClick(21, 56, true);
  Passes(2);
  EXPECT_EQ(state->currentSong, 5);
  EXPECT_EQ(state->playMode, PlayMode::Play);
  EXPECT_EQ(TextAt(screen, 8, 7, 4), "Play");
  EXPECT_EQ(screen.cell(8, 7).fg, 15);
  // Clicks elsewhere, and the wheel, do nothing.
  terminal.pushClick(15, 30);
  terminal.pushWheel(21, 56, true);
  Passes(2);
  EXPECT_EQ(state->currentSong, 5);
  EXPECT_EQ(state->playMode, PlayMode::Play);
}

TEST_F(LoopTest, ArrowKeysWithOneSongKeepThePlayingLine) {
  Load({Song{{"cdefgab", "x"}}});
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  for (auto key : {keys::kRight, keys::kLeft, keys::kUp, keys::kDown}) {
    const std::int32_t before = state->symbolPosition;
    Press(key);
    EXPECT_EQ(state->currentSong, 1);
    EXPECT_EQ(state->currentMusicLine, "cdefgab");
    EXPECT_EQ(state->symbolPosition, before + 1) << keys::keyName(key);
  }
}

TEST_F(LoopTest, SeekBackOnTheFirstLineReplaysItAndSeekForwardSkips) {
  Load({Song{{"cde", "fga", "bcd"}}});
  ASSERT_EQ(Passes(2), LoopExit::PassLimit);
  Press("<");
  EXPECT_EQ(state->currentMusicLine, "cde");
  EXPECT_EQ(state->symbolPosition, 1);
  EXPECT_EQ(TextRow(7, 8), "Line: 1 ");
  Press(".");
  EXPECT_EQ(state->currentMusicLine, "fga");
  Press(">");
  EXPECT_EQ(state->currentMusicLine, "bcd");
  Press(",");
  EXPECT_EQ(state->currentMusicLine, "fga");
  Passes(1);
  EXPECT_EQ(TextRow(7, 8), "Line: 2 ");
}

TEST_F(LoopTest, RepeatAllRestsBetweenSongsAndWraps) {
  Load({Song{{"c"}}, Song{{"d"}}});
  ASSERT_EQ(Passes(3), LoopExit::PassLimit);
  const std::vector<std::string> strings = {"mfmno2l32t137", "mb", "C32", "p2", "mfmno2l32t137", "mb", "D32", "p2",
                                            "mfmno2l32t137", "mb", "C32", "p2", "mfmno2l32t137"};
  EXPECT_EQ(tone.musicStrings(), strings);
  EXPECT_EQ(state->currentSong, 2);
}

TEST_F(LoopTest, RepeatOneRepeatsTheSongWithoutRest) {
  Load({Song{{"cd"}}, Song{{"e"}}});
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  Press("r", 2);
  EXPECT_EQ(TextAt(screen, 5, 48, 10), "Repeat One");
  EXPECT_EQ(screen.cell(5, 48).fg, 15);
  EXPECT_EQ(screen.cell(5, 49).fg, 8);
  const std::vector<std::string> strings = {"mfmno2l32t137", "mb", "C32", "mb", "D32", "mfmno2l32t137", "mb", "C32"};
  EXPECT_EQ(tone.musicStrings(), strings);
  Press("R");
  EXPECT_EQ(TextAt(screen, 5, 48, 10), "Repeat All");
}

TEST_F(LoopTest, EndOfFileEndsTheLastSongLikeItsEndMarker) {
  const struct {
    const char* name;
    std::string contents;
  } cases[] = {
      {"last song without end marker", "; $SONGS BEGIN\r\n; $SONG 1\r\nc\r\n; $SONG ENDS\r\n; $SONG 2\r\nd\r\ne\r\n"},
      {"end marker as the last line",
       "; $SONGS BEGIN\r\n; $SONG 1\r\nc\r\n; $SONG ENDS\r\n; $SONG 2\r\nd\r\n; $SONG ENDS"},
      {"no line end at all", "; $SONG 1\r\nc\r\n; $SONG ENDS\r\n; $SONG 2\r\nd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tone.clearCalls();
    state = std::make_unique<JukeboxState>();
    Load(c.contents);
    ASSERT_EQ(Passes(12), LoopExit::PassLimit);
    auto strings = tone.musicStrings();
    const std::vector<std::string> notes = {"C32", "D32", "C32", "D32"};
    std::vector<std::string> played;
    for (const auto& s : strings)
      if (s == "C32" || s == "D32") played.push_back(s);
    played.resize(std::min<std::size_t>(played.size(), 4));
    EXPECT_EQ(played, notes);
  }
}

TEST_F(LoopTest, RepeatOneOnAnEmptySongStillReadsKeysAndPacesItself) {
  Load({Song{{}}, Song{{"c"}}});
  state->repeatMode = RepeatMode::One;  // while song 1 has no lines
  ASSERT_EQ(Passes(5), LoopExit::PassLimit);
  EXPECT_EQ(tone.tones(), std::vector<testing::ToneCall>(5, testing::ToneCall{0, 1.0f}));
  EXPECT_EQ(TextRow(3, 13), "Song 1 of 2  ");
  Press(keys::kRight, 2);  // a key still works: song 2 plays
  EXPECT_EQ(state->currentSong, 2);
  const auto strings = tone.musicStrings();
  EXPECT_NE(std::find(strings.begin(), strings.end(), "C32"), strings.end());
  terminal.pushKey(keys::kEsc);
  EXPECT_EQ(loop->Run(), LoopExit::Quit);
}

TEST_F(LoopTest, CollectionOfEmptySongsIdlesInRepeatAllUntilEscape) {
  Load({Song{{}}, Song{{}}});
  ASSERT_EQ(Passes(4), LoopExit::PassLimit);
  EXPECT_EQ(tone.tones().size(), 4u);
  terminal.pushKey(keys::kEsc);
  EXPECT_EQ(loop->Run(), LoopExit::Quit);
}

TEST_F(LoopTest, KeysAreReadBetweenEmptySongsInRepeatAll) {
  // Songs 2 to 4 lost their music (a file cut while playing, say): Escape
  // pressed while they go by must not wait for, or be flushed by, song 5.
  Load({Song{{"c"}}, Song{{}}, Song{{}}, Song{{}}, Song{{"d"}}});
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  terminal.pushKey(keys::kEsc);
  EXPECT_EQ(Passes(3), LoopExit::Quit);
  const auto strings = tone.musicStrings();
  EXPECT_EQ(std::find(strings.begin(), strings.end(), "D32"), strings.end());
  EXPECT_LT(std::count(strings.begin(), strings.end(), "p2"), 3) << "quit before the last empty song";
}

TEST_F(LoopTest, AGapInTheNumberingIsAnEmptySongBetweenTheOthers) {
  Load("; Melotar File v1.0\r\n; $SONG 1\r\nc\r\n; $SONG ENDS\r\n; $SONG 3\r\nd\r\n; $SONG ENDS\r\n");
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  EXPECT_EQ(TextAt(screen, 21, 49, 9), " 1  2  3 ");
  ASSERT_EQ(Passes(4), LoopExit::PassLimit);  // song 2 idles, song 3 plays, round again
  const auto strings = tone.musicStrings();
  const std::vector<std::string> notes = [&] {
    std::vector<std::string> out;
    for (const auto& s : strings)
      if (s == "C32" || s == "D32") out.push_back(s);
    return out;
  }();
  ASSERT_GE(notes.size(), 3u);
  EXPECT_EQ(notes[0], "C32");
  EXPECT_EQ(notes[1], "D32");
  EXPECT_EQ(notes[2], "C32");
}

TEST_F(LoopTest, SongLengthZeroShowsZeroPercent) {
  Load({Song{{}}, Song{{"c"}}});
  state->repeatMode = RepeatMode::One;
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  EXPECT_EQ(TextAt(screen, 3, 28, 5), "- 0% ");
}

TEST_F(LoopTest, StopSwitchesToSongOneAtItsFirstLine) {
  Load({Song{{"cdefgab", "d"}}, Song{{"efgabcd", "f"}}});
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  Press(keys::kRight, 1);
  EXPECT_EQ(state->currentMusicLine, "efgabcd");
  Press("S", 3);
  EXPECT_EQ(state->currentSong, 1);
  EXPECT_EQ(state->currentMusicLine, "cdefgab");
  tone.clearCalls();
  Press("P", 1);
  EXPECT_EQ(tone.musicStrings(), (std::vector<std::string>{"mb", "C32"}));
}

TEST_F(LoopTest, MeterStyleKeyFourTimesReturnsToInactiveWithAGreyArea) {
  Load({Song{{"cdefgabcdefgab"}}});
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  EXPECT_EQ(screen.cell(10, 70).bg, 0);
  const char* titles[] = {"VUs - style 1   ", "VUs - style 2   ", "VUs - style 3   ", "Inactive-Press V"};
  for (const char* title : titles) {
    Press("v");
    EXPECT_EQ(TextAt(screen, 3, 62, 16), title);
    EXPECT_EQ(TextAt(screen, 21, 62, 16), "ABCDEFG012456789");
  }
  EXPECT_EQ(state->meterStyle, 0);
  for (int row = 5; row <= 20; ++row) EXPECT_EQ(screen.cell(row, 70).bg, 7) << row;
}

TEST_F(LoopTest, ALongCollectionTitleIsCutBeforeTheRepeatLabel) {
  const std::string title(70, 't');
  Load(testing::Collection({Song{{"cdef"}}}, {}, title));
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  EXPECT_EQ(TextAt(screen, 5, 7, 53), "Title: " + std::string(32, 't') + "~ Repeat All  ");
  EXPECT_EQ(TextAt(screen, 5, 60, 21), TextAt(terminal.presented(), 5, 60, 21));
  EXPECT_EQ(screen.cell(5, 60).ch, screen.cell(4, 60).ch) << "the background beside the box is untouched";
}

TEST_F(LoopTest, PlusAndMinusStepTheLevelAndShowItForAMomentOnTheEmptyPanelRow) {
  Load({Song{{"cdefgabcdefgabcdefgabcdefgab"}}});
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  const std::string blankRow = TextAt(screen, 22, 61, 18);
  ASSERT_EQ(blankRow, std::string(18, ' '));
  const std::string before = TextAt(screen, 21, 1, 80);
  const struct {
    const char* key;
    int percent;
  } steps[] = {{"-", 90}, {"-", 80}, {"+", 90}, {"=", 100}, {"+", 100}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.key);
    Press(step.key);
    EXPECT_EQ(io.volume.percent(), step.percent);
    EXPECT_NE(TextAt(screen, 22, 61, 18).find("Volume " + std::to_string(step.percent) + "%"), std::string::npos)
        << TextAt(screen, 22, 61, 18);
    EXPECT_EQ(screen.cell(22, 66).bg, 7);
  }
  // Nothing else moved: the meter labels and the song grid row.
  EXPECT_EQ(TextAt(screen, 21, 1, 80), before);
  EXPECT_EQ(TextAt(screen, 22, 79, 2), TextAt(terminal.presented(), 22, 79, 2));
  tone.advanceClock(kVolumeShownFor);
  Passes(1);
  EXPECT_EQ(TextAt(screen, 22, 61, 18), blankRow);
  for (int k = 0; k < 12; ++k) Press("-");
  EXPECT_EQ(io.volume.percent(), 0);
}

// Sound that cannot be heard is said on the level's row from the pass it
// begins (a device lost while playing), gives way to the level for its
// moment, and goes when the trouble goes.
TEST_F(LoopTest, SoundTroubleStandsOnTheLevelRowWhileItLasts) {
  std::string trouble;
  io.soundTrouble = [&trouble] { return trouble; };
  Load({Song{{"cdefgabcdefgabcdefgabcdefgab"}}});
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  const std::string blankRow(18, ' ');
  EXPECT_EQ(TextAt(screen, 22, 61, 18), blankRow);
  trouble = "Sound lost";
  Passes(1);
  EXPECT_EQ(TextAt(screen, 22, 61, 18), "    Sound lost    ");
  EXPECT_EQ(screen.cell(22, 66).bg, 7);
  Press("-");
  EXPECT_NE(TextAt(screen, 22, 61, 18).find("Volume 90%"), std::string::npos) << TextAt(screen, 22, 61, 18);
  tone.advanceClock(kVolumeShownFor);
  Passes(1);
  EXPECT_EQ(TextAt(screen, 22, 61, 18), "    Sound lost    ");
  trouble.clear();
  Passes(1);
  EXPECT_EQ(TextAt(screen, 22, 61, 18), blankRow);
}

TEST_F(LoopTest, PageKeysHomeEndAndQ) {
  std::vector<Song> songs;
  for (int k = 1; k <= 300; ++k) songs.push_back(Song{{"c" + std::to_string(k) + "defgab"}});
  Load(songs);
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  // Six rows of the grid's 13: 78 songs a page.
  const struct {
    std::string_view key;
    std::int32_t song;
  } steps[] = {{keys::kPgDn, 79}, {keys::kPgDn, 157}, {keys::kPgUp, 79},  {keys::kPgUp, 1},
               {keys::kPgUp, 1},  {keys::kEnd, 300},  {keys::kPgDn, 300}, {keys::kHome, 1}};
  for (const auto& step : steps) {
    Press(step.key, 1);
    EXPECT_EQ(state->currentSong, step.song);
    EXPECT_EQ(state->currentMusicLine, "c" + std::to_string(step.song) + "defgab");
  }
  EXPECT_EQ(Press("q"), LoopExit::Quit);
}

TEST(ShuffleTest, EverySongOnceInARandomOrderThenAgain) {
  for (const std::int32_t count : {1, 2, 5}) {
    SCOPED_TRACE(count);
    JukeboxState state;
    state.library.setSongCount(count);
    state.currentSong = count;  // turned on while the last song plays
    TextScreen screen;
    ToggleShuffle(state, screen);
    EXPECT_EQ(TextAt(screen, 4, 48, 10), "sHuffle On");
    std::vector<std::int32_t> played{state.currentSong};
    for (int k = 1; k < 4 * count; ++k) {
      state.currentSong = NextShuffledSong(state);
      played.push_back(state.currentSong);
    }
    for (int round = 0; round < 4; ++round) {
      std::vector<std::int32_t> songs(played.begin() + round * count, played.begin() + (round + 1) * count);
      std::sort(songs.begin(), songs.end());
      std::vector<std::int32_t> every(static_cast<std::size_t>(count));
      std::iota(every.begin(), every.end(), 1);
      EXPECT_EQ(songs, every) << "round " << round;
    }
    if (count > 1) {
      for (std::size_t k = 1; k < played.size(); ++k) EXPECT_NE(played[k], played[k - 1]) << k;
    }
    ToggleShuffle(state, screen);
    EXPECT_EQ(TextAt(screen, 4, 48, 10), std::string(10, ' '));
  }
}

TEST_F(LoopTest, ShuffleChoosesTheNextSongAtASongEndInRepeatAllOnly) {
  std::vector<Song> songs;
  for (int k = 1; k <= 6; ++k) songs.push_back(Song{{"c" + std::to_string(k)}});
  Load(songs);
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  Press("h", 1);
  ASSERT_TRUE(state->shuffle);
  const std::vector<std::int32_t> order = state->shuffleOrder;
  // Song 1 was playing when shuffle came on: it comes first.
  std::vector<std::int32_t> seen{1};
  for (int k = 0; k < 60 && seen.size() < 6; ++k) {
    if (seen.back() != state->currentSong) seen.push_back(state->currentSong);
    Passes(1);
  }
  EXPECT_EQ(seen, order);
  // Repeat One keeps the song.
  Press("r", 1);
  const std::int32_t song = state->currentSong;
  Passes(10);
  EXPECT_EQ(state->currentSong, song);
}

TEST_F(LoopTest, LowerCaseKeysActAsUpperCase) {
  EXPECT_EQ(UpperCaseKey("p"), "P");
  EXPECT_EQ(UpperCaseKey("S"), "S");
  EXPECT_EQ(UpperCaseKey(keys::kDown), std::string(keys::kDown));
  EXPECT_EQ(UpperCaseKey(std::string_view("\0s", 2)), std::string("\0s", 2));  // Ctrl+Left stays itself
}

TEST_F(LoopTest, KeyHelpShowsOverThePlayingScreenAndTheNextKeyOnlyClosesIt) {
  for (const std::string_view helpKey : {keys::kF1, std::string_view("?")}) {
    SCOPED_TRACE(std::string(helpKey) == "?" ? "?" : "F1");
    state = std::make_unique<JukeboxState>();
    Load({Song{{"cdefgabcdefgab"}}});
    Passes(2);
    Press(helpKey, 3);
    const std::string boxTitle = TextAt(terminal.presented(), 3, 13, 4);
    EXPECT_EQ(boxTitle, "Keys");
    EXPECT_NE(TextAt(terminal.presented(), 4, 14, 30).find("Play"), std::string::npos);
    // The keys beyond the button bar are listed too, each on a row of its own.
    for (const char* listed : {"PgUp PgDn", "Home End", "Shuffle on / off", "Esc Q", "Any key closes this box."}) {
      bool found = false;
      for (int row = 4; row <= 21; ++row)
        found = found || TextAt(terminal.presented(), row, 14, 39).find(listed) != std::string::npos;
      EXPECT_TRUE(found) << listed;
    }
    EXPECT_NE(TextAt(screen, 3, 13, 4), "Keys") << "the box is drawn on the screen itself";
    // Playback went on under the box: every pass played its symbol.
    EXPECT_EQ(state->symbolPosition, 6);
    EXPECT_EQ(TextRow(8, 5), "cdefg");
    Press("v");
    EXPECT_EQ(state->meterStyle, 0) << "the closing key acted";
    Passes(1);
    // The main box as it is now (the meters move on after each present).
    for (int row = 1; row <= TextScreen::kRows; ++row)
      EXPECT_EQ(TextAt(terminal.presented(), row, 1, 60), TextAt(screen, row, 1, 60)) << row;
    Press("v");
    EXPECT_EQ(state->meterStyle, 1);
  }
}

TEST_F(LoopTest, EscapeRestoresTheScreenCursorAndStartDirectory) {
  screen.locate(7, 9);
  screen.print("shell text");
  screen.copyToPage(2);
  state->savedCursorRow = 7;
  state->savedCursorCol = 19;
  const auto before = screen.pageText();
  std::filesystem::create_directory("elsewhere");
  Load({Song{{"cdefg"}}});
  std::filesystem::current_path("elsewhere");
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  terminal.pushKey(keys::kEsc);
  EXPECT_EQ(loop->Run(), LoopExit::Quit);
  EXPECT_EQ(screen.pageText(), before);
  EXPECT_EQ(screen.cursorRow(), 7);
  EXPECT_EQ(screen.cursorCol(), 19);
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.path()));
}

TEST_F(LoopTest, LoadKeyRestartsFromTheStartDirectory) {
  std::filesystem::create_directory("elsewhere");
  Load({Song{{"cdefg"}}});
  std::filesystem::current_path("elsewhere");
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  terminal.pushKey("l");
  EXPECT_EQ(loop->Run(), LoopExit::Restart);
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.path()));
}

}  // namespace
}  // namespace melotar

// The loop on the real tone queue over a virtual clock: what the speaker
// plays, and how time passes while nothing does.
#include "sound/QueuedToneOutput.h"
#include "sound/VirtualClockSpeaker.h"

namespace melotar {
namespace {

class SoundingLoopTest : public ::testing::Test {
 protected:
  testing::CurrentTempDirectory dir;
  TextScreen screen;
  MemoryTerminal terminal;
  VirtualClockSpeaker speaker;
  QueuedToneOutput tone{speaker};
  JukeboxIo io{screen, terminal, tone};
  JukeboxState state;

  void Load(const std::vector<testing::Song>& songs) {
    testing::writeFile("songs.tun", testing::Collection(songs));
    ASSERT_EQ(LoadCollectionForPlayback(state, io, "songs.tun"), StartUpOutcome::Ready);
  }
  std::vector<SoundSegment> Tones() const {
    std::vector<SoundSegment> out;
    for (const auto& s : speaker.segments())
      if (s.frequencyHz != 0) out.push_back(s);
    return out;
  }
};

TEST_F(SoundingLoopTest, FirstNotesSoundAtTheirPitchesForTwentySevenTicks) {
  Load({testing::Song{{"tcdefg"}}});
  LineLoop loop(state, io);
  ASSERT_EQ(loop.Run(6), LoopExit::PassLimit);
  speaker.runUntilIdle();
  const auto tones = Tones();
  ASSERT_GE(tones.size(), 5u);
  const int expectedHz[] = {262, 294, 330, 349, 392};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(tones[static_cast<std::size_t>(i)].frequencyHz, expectedHz[i]) << i;
    EXPECT_EQ(tones[static_cast<std::size_t>(i)].durationTicks, 27) << i;
  }
  // Each note starts when the one before has ended with its gap: no holes.
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(tones[i].startTick - tones[i - 1].startTick, 30) << i;
}

TEST_F(SoundingLoopTest, StopPacesEveryPassWithOneSilentClockTick) {
  Load({testing::Song{{"cdefgab"}}});
  LineLoop loop(state, io);
  ASSERT_EQ(loop.Run(1), LoopExit::PassLimit);
  terminal.pushKey("s");
  ASSERT_EQ(loop.Run(1), LoopExit::PassLimit);
  speaker.runUntilIdle();
  const std::int64_t before = speaker.elapsedTicks();
  ASSERT_EQ(loop.Run(100), LoopExit::PassLimit);
  speaker.runUntilIdle();
  // 100 silent tones of 22 units, 33 playback ticks each (give or take the
  // tick that finds the queue dry), and nothing sounding.
  EXPECT_NEAR(static_cast<double>(speaker.elapsedTicks() - before), 100 * 33, 1.0);
  EXPECT_EQ(Tones().size(), 1u);  // only the C before Stop
}

TEST_F(SoundingLoopTest, TheTimeRowShowsHowFarTheSongHasPlayedAndHowLongItIs) {
  // 60 lines of 14 notes, each note 30 ticks: 25200 ticks, 43.25 seconds.
  Load({testing::Song{std::vector<std::string>(60, "cdefgabcdefgab")}, testing::Song{{"c"}}});
  LineLoop loop(state, io);
  ASSERT_EQ(loop.Run(1), LoopExit::PassLimit);
  EXPECT_EQ(TextAt(screen, 4, 7, 12), "0:00 / 0:43 ");
  // Ten lines on: 4200 ticks, 7.2 seconds.
  ASSERT_EQ(loop.Run(14 * 10), LoopExit::PassLimit);
  EXPECT_EQ(TextAt(screen, 4, 7, 12), "0:07 / 0:43 ");
  // Paused, the time stands.
  terminal.pushKey("a");
  ASSERT_EQ(loop.Run(200), LoopExit::PassLimit);
  EXPECT_EQ(TextAt(screen, 4, 7, 12), "0:07 / 0:43 ");
  terminal.pushKey("p");
  ASSERT_EQ(loop.Run(14 * 20), LoopExit::PassLimit);
  EXPECT_EQ(TextAt(screen, 4, 7, 12), "0:21 / 0:43 ");
  // Song 2 is one note long.
  terminal.pushKey(std::string(keys::kRight));
  ASSERT_EQ(loop.Run(2), LoopExit::PassLimit);
  EXPECT_EQ(TextAt(screen, 4, 7, 12), "0:00 / 0:00 ");
  EXPECT_EQ(MinutesAndSeconds(3725.9), "1:02:05");
}

// Keys that arrive at given ticks of the virtual clock, as a user presses
// them while the music plays.
class TimedKeyTerminal : public Terminal {
 public:
  struct Press {
    std::int64_t atTick;
    std::string key;
  };
  TimedKeyTerminal(const VirtualClockSpeaker& clock, std::vector<Press> presses)
      : clock_(clock), presses_(std::move(presses)) {}
  std::string readKey() override {
    if (next_ == presses_.size() || clock_.elapsedTicks() < presses_[next_].atTick) return {};
    return presses_[next_++].key;
  }
  std::string waitKey() override { throw ScriptExhausted("the player does not wait for keys while it plays"); }
  void present(const TextScreen& screen) override {
    // Text row 10, where the naming prompt shows.
    const std::string row = screen.rowText(13).substr(6, 50);
    if (row.starts_with("Name")) namingPrompt = row;
  }
  std::string namingPrompt;  // the last naming prompt shown
  std::optional<InputEvent> waitEvent(std::chrono::milliseconds) override {
    std::string key = readKey();
    if (key.empty()) return std::nullopt;
    return InputEvent{InputEvent::Kind::Key, std::move(key), {}};
  }

 private:
  const VirtualClockSpeaker& clock_;
  std::vector<Press> presses_;
  std::size_t next_ = 0;
};

TEST(KeysAtLineEndTest, TheLatestKeyPressedWhileALineEndsActsAndEscapeIsNeverLost) {
  // Symbols of length 32 take 30 ticks: in "cdef" the last pass reads its key
  // when e starts (tick 60) and f sounds until tick 120, when the next line
  // starts; between songs the half-note rest lasts until about tick 540.
  const std::vector<testing::Song> twoLines = {testing::Song{{"cdef", "gab"}}};
  const std::vector<testing::Song> twoSongs = {testing::Song{{"c"}}, testing::Song{{"d"}}};
  using Press = TimedKeyTerminal::Press;
  const struct {
    const char* name;
    std::vector<testing::Song> songs;
    std::vector<Press> presses;
    RepeatMode repeat;
    int meterStyle;
    LoopExit exit;
  } cases[] = {
      {"R during the last symbol", twoLines, {{100, "r"}}, RepeatMode::One, 0, LoopExit::PassLimit},
      {"R during the rest between songs", twoSongs, {{300, "r"}}, RepeatMode::One, 0, LoopExit::PassLimit},
      {"a held key counts once",
       twoLines,
       {{95, "v"}, {96, "v"}, {97, "v"}, {98, "r"}},
       RepeatMode::One,
       0,
       LoopExit::PassLimit},
      {"Escape before a later key",
       twoLines,
       {{95, std::string(keys::kEsc)}, {98, "v"}},
       RepeatMode::All,
       0,
       LoopExit::Quit},
      {"V then R: only R", twoSongs, {{200, "v"}, {300, "r"}}, RepeatMode::One, 0, LoopExit::PassLimit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::CurrentTempDirectory dir;
    testing::writeFile("songs.tun", testing::Collection(c.songs));
    TextScreen screen;
    VirtualClockSpeaker speaker;
    QueuedToneOutput tone{speaker};
    TimedKeyTerminal terminal(speaker, c.presses);
    JukeboxIo io{screen, terminal, tone};
    JukeboxState state;
    state.startDirectory = dir.path().string();
    ASSERT_EQ(LoadCollectionForPlayback(state, io, "songs.tun"), StartUpOutcome::Ready);
    LineLoop loop(state, io);
    // Through the end of the first line or song and the first pass after it.
    const std::int64_t passes = static_cast<std::int64_t>(c.songs[0].lines[0].size()) + 1;
    EXPECT_EQ(loop.Run(passes), c.exit);
    EXPECT_EQ(state.repeatMode, c.repeat);
    EXPECT_EQ(state.meterStyle, c.meterStyle);
  }
}

// A collection on a virtual clock whose keys come at given ticks.
struct TimedJukebox {
  testing::CurrentTempDirectory dir;
  TextScreen screen;
  VirtualClockSpeaker speaker;
  QueuedToneOutput tone{speaker};
  TimedKeyTerminal terminal;
  JukeboxIo io{screen, terminal, tone};
  JukeboxState state;
  std::unique_ptr<LineLoop> loop;

  TimedJukebox(const std::vector<testing::Song>& songs, std::vector<TimedKeyTerminal::Press> presses)
      : terminal(speaker, std::move(presses)) {
    testing::writeFile("songs.tun", testing::Collection(songs));
    state.startDirectory = dir.path().string();
    if (LoadCollectionForPlayback(state, io, "songs.tun") != StartUpOutcome::Ready) throw std::runtime_error("load");
    loop = std::make_unique<LineLoop>(state, io);
  }
};

TEST(KeysMidLineTest, EveryTapActsInTurnSoNTapsMoveNSongs) {
  // Symbols of length 32 take 30 ticks; the taps come within a tenth of a
  // second, well inside the first line of the first song.
  const std::vector<testing::Song> songs(8, testing::Song{{"cdefgabcdefgab", "cdefgab"}});
  using Press = TimedKeyTerminal::Press;
  const std::string right(keys::kRight);
  const std::string left(keys::kLeft);
  const struct {
    const char* name;
    std::vector<Press> presses;
    std::int32_t song;
  } cases[] = {
      {"three Right", {{40, right}, {45, right}, {50, right}}, 4},
      {"five Right", {{40, right}, {42, right}, {44, right}, {46, right}, {48, right}}, 6},
      {"three Right read by one pass", {{30, right}, {30, right}, {30, right}}, 4},
      {"Right, Right, Left", {{40, right}, {41, right}, {42, left}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TimedJukebox jukebox(songs, c.presses);
    // Enough passes for every tap and then some music, not enough to end a song.
    ASSERT_EQ(jukebox.loop->Run(12), LoopExit::PassLimit);
    EXPECT_EQ(jukebox.state.currentSong, c.song);
  }
}

TEST(KeysAtLineEndTest, NTypedDuringTheLastNoteOpensThePromptWithTheKeysTypedAfterIt) {
  // In "cdef" the last pass reads its key at tick 60 and f sounds until 120:
  // the name and Enter come while f sounds, a V before the N acts on its own.
  const std::vector<testing::Song> songs = {testing::Song{{"cdef", "gab"}}, testing::Song{{"c"}}};
  using Press = TimedKeyTerminal::Press;
  std::vector<Press> presses = {{95, "v"}, {100, "n"}};
  std::int64_t tick = 101;
  for (const char c : std::string("Slow\r")) presses.push_back({tick++, std::string(1, c)});
  TimedJukebox jukebox(songs, presses);
  // Through the first line, the V, and the N with its prompt.
  ASSERT_EQ(jukebox.loop->Run(7), LoopExit::PassLimit);
  EXPECT_EQ(jukebox.state.meterStyle, 1);
  const std::string file = testing::readFile("songs.tun");
  EXPECT_NE(file.find("; $SONG TITLE 1 Slow\r\n"), std::string::npos) << file;
  EXPECT_EQ(jukebox.state.library.songTitle(1), "Slow");
  // None of the letters acted as a command (S would have stopped).
  EXPECT_EQ(jukebox.state.playMode, PlayMode::Play);
  EXPECT_TRUE(jukebox.io.typedAhead.empty());
}

TEST(KeysAtLineEndTest, NTypedDuringASongsLastNoteNamesThatSong) {
  // In "cdef" the last pass reads its key at tick 60 and f sounds until 120,
  // the song's last note: the name typed then belongs to song 1, although
  // song 2 is current when the prompt opens. A line that is not the song's
  // last one names the song that goes on.
  using Press = TimedKeyTerminal::Press;
  const struct {
    const char* name;
    std::vector<testing::Song> songs;
    std::string titleLine;
    std::int32_t currentWhenNamed;
    std::string promptRow;
  } cases[] = {
      {"last note of song 1",
       {testing::Song{{"cdef"}}, testing::Song{{"gab"}}},
       "; $SONG TITLE 1 Slow\r\n",
       2,
       "Name song 1, or press Enter to cancel:"},
      {"last note of a line in song 1",
       {testing::Song{{"cdef", "gab"}}, testing::Song{{"c"}}},
       "; $SONG TITLE 1 Slow\r\n",
       1,
       "Name this song, or press Enter to cancel:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Press> presses = {{100, "n"}};
    std::int64_t tick = 101;
    for (const char ch : std::string("Slow\r")) presses.push_back({tick++, std::string(1, ch)});
    TimedJukebox jukebox(c.songs, presses);
    ASSERT_EQ(jukebox.loop->Run(5), LoopExit::PassLimit);
    std::string prompt = c.promptRow;
    prompt.resize(50, ' ');
    EXPECT_EQ(jukebox.terminal.namingPrompt, prompt);
    EXPECT_EQ(jukebox.state.currentSong, c.currentWhenNamed);
    const std::string file = testing::readFile("songs.tun");
    EXPECT_NE(file.find(c.titleLine), std::string::npos) << file;
    EXPECT_EQ(jukebox.state.library.songTitle(1), "Slow");
    EXPECT_EQ(jukebox.state.library.songTitle(2), "");
    EXPECT_TRUE(jukebox.io.typedAhead.empty());
  }
}

TEST(KeysAtLineEndTest, KeysKeptAtLineStartByTheirOrder) {
  const std::string esc(keys::kEsc);
  const struct {
    std::vector<std::string> pressed;
    std::vector<std::string> kept;
  } cases[] = {
      {{}, {}},
      {{"v"}, {"v"}},
      {{"v", "v", "r"}, {"r"}},
      {{esc, "v"}, {esc}},
      {{"n", "a", "\r"}, {"n", "a", "\r"}},
      {{"v", "r", "N", "s", "\r"}, {"r", "N", "s", "\r"}},
      {{esc, "n", "x"}, {esc, "n", "x"}},
      {{"n", "x", "n"}, {"n", "x", "n"}},
  };
  for (const auto& c : cases) EXPECT_EQ(KeysKeptAtLineStart(c.pressed), c.kept) << ::testing::PrintToString(c.pressed);
}

TEST_F(SoundingLoopTest, RightAfterARunOfEmptySongsActsWithoutABacklogOfSilence) {
  std::vector<testing::Song> songs(22);
  songs.front().lines = {"c"};
  songs.back().lines = {"d"};
  Load(songs);
  LineLoop loop(state, io);
  // Songs 2 to 20 go by, an idle pass each.
  for (int pass = 0; pass < 1000 && state.currentSong != 20; ++pass) ASSERT_EQ(loop.Run(1), LoopExit::PassLimit);
  ASSERT_EQ(state.currentSong, 20);
  // Idle passes wait out what is queued instead of adding to it.
  EXPECT_LE(tone.queuedEntries(), 2);

  const std::int64_t keyTick = speaker.elapsedTicks();
  terminal.pushKey(keys::kRight);  // read by the idle pass of song 21
  ASSERT_EQ(loop.Run(2), LoopExit::PassLimit);
  speaker.runUntilIdle();
  const auto tones = Tones();
  ASSERT_EQ(tones.size(), 2u);  // c, then the d of song 22
  EXPECT_NE(tones[1].frequencyHz, tones[0].frequencyHz);
  // Half a second is 291 playback ticks.
  EXPECT_LT(tones[1].startTick - keyTick, 291);
}

}  // namespace
}  // namespace melotar

#include "music/NotationTranslator.h"

namespace melotar {
namespace {

using testing::RecordingToneOutput;
using testing::ToneOutputCall;

// A line longer than the window jukebox holds plays symbol for symbol as the
// whole line would, across every window edge, and the window never grows.
TEST_F(LoopTest, ALineLongerThanTheWindowPlaysAsTheWholeLine) {
  std::string line;
  for (int k = 0; line.size() < 2 * kMusicLineWindowBytes + 777; ++k) line += "c#8d.e3fgi9q-ab+x ";
  Load({Song{{line}}, Song{{"cdefg"}}});
  terminal.setIdleLimit(0);  // a pass per symbol, no key pressed
  // What the translator sends for the whole line, held whole.
  TranslatorState translator = *state;
  RecordingToneOutput whole;
  StartMusicLine(translator, whole);
  for (std::int32_t position = 1; position <= static_cast<std::int32_t>(line.size()); ++position) {
    PlaySymbol(translator, whole, line, position, {});
  }
  const std::vector<ToneOutputCall> expected = whole.calls();
  std::int64_t furthestOffset = 0;
  while (state->currentSong == 1 && tone.calls().size() < expected.size()) {
    ASSERT_EQ(Passes(1000), LoopExit::PassLimit);
    ASSERT_LE(state->currentMusicLine.size(), kMusicLineWindowBytes);
    furthestOffset = std::max(furthestOffset, state->currentMusicLinePlace.offset);
  }
  EXPECT_GT(furthestOffset, static_cast<std::int64_t>(kMusicLineWindowBytes));
  const std::vector<ToneOutputCall> played = tone.calls();
  ASSERT_GE(played.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) ASSERT_EQ(played[k], expected[k]) << "call " << k;
}

// A stop in the middle of a long line plays it again from its first symbol;
// the screen shows the line's start and the line number counts it once.
TEST_F(LoopTest, AStopInALongLineStartsItAgainFromItsFirstSymbol) {
  const std::string line = "t" + std::string(kMusicLineWindowBytes * 2, 'c');
  Load({Song{{"d", line, "e"}}});
  terminal.setIdleLimit(0);  // a pass per symbol, no key pressed
  ASSERT_EQ(Passes(static_cast<std::int64_t>(kMusicLineWindowBytes) + 100), LoopExit::PassLimit);
  ASSERT_GT(state->currentMusicLinePlace.offset, 0);
  EXPECT_EQ(TextRow(7, 8), "Line: 2 ");
  EXPECT_EQ(TextRow(8, 4), "tccc");
  ASSERT_EQ(Press("S", 2), LoopExit::PassLimit);
  EXPECT_EQ(state->currentMusicLinePlace.offset, 0);
  EXPECT_EQ(state->currentMusicLine.substr(0, 3), "tcc");
  EXPECT_EQ(TextRow(7, 8), "Line: 2 ");
  // Played again, it starts with its first symbol, the "t" (length 32).
  tone.clearCalls();
  ASSERT_EQ(Press("P", 1), LoopExit::PassLimit);
  ASSERT_FALSE(tone.calls().empty());
  EXPECT_EQ(std::get<testing::MusicCall>(tone.calls().back()).text, "L32");
}

// A long line whose song end marker stands past the window ends the song,
// as the whole line would.
TEST_F(LoopTest, ALongLineWithTheEndMarkerPastTheWindowEndsTheSong) {
  const std::string line = std::string(kMusicLineWindowBytes + 10, 'x') + "; $SONG ENDS";
  Load({Song{{"c", line, "d"}}, Song{{"e"}}});
  bool reachedSong2 = false;
  for (int pass = 0; pass < 20; ++pass) {
    ASSERT_EQ(Passes(1), LoopExit::PassLimit);
    ASSERT_NE(state->currentMusicLine.substr(0, 1), "x") << "pass " << pass;
    reachedSong2 = reachedSong2 || state->currentSong == 2;
  }
  EXPECT_TRUE(reachedSong2);
}

}  // namespace
}  // namespace melotar
