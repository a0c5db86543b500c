// The song grid of a collection too large for its rows: a window of six rows
// that follows the current song, numbers apart from each other, marks where
// more lie beyond, nothing drawn outside rows 16 to 21, and clicks that play
// the numbers shown. A collection that fits is drawn as it always was.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "JukeboxFixture.h"
#include "jukebox/PlayerMouse.h"
#include "jukebox/SongGrid.h"
#include "jukebox/SongScreen.h"
#include "terminal/Keys.h"

namespace melotar {
namespace {

using testing::JukeboxFixture;
using testing::Song;
using testing::TextAt;

// The numbers on a row between columns 7 and 58, as the text shows them.
std::vector<std::int32_t> NumbersOnRow(const TextScreen& screen, int row) {
  std::istringstream words(TextAt(screen, row, kSongGridLeftCol, 52));
  std::vector<std::int32_t> numbers;
  for (std::string word; words >> word;) numbers.push_back(std::stoi(word));
  return numbers;
}

// A screen whose every cell holds a mark, to see what a drawing covers.
TextScreen MarkedScreen() {
  TextScreen screen;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int col = 1; col <= TextScreen::kCols; ++col) screen.setCell(row, col, Cell{'#', 3, 5, false});
  }
  return screen;
}

TEST(SongGridTest, ALargeCollectionShowsAWindowAroundTheCurrentSongAndNothingElse) {
  for (const std::int32_t count : {100, 200, 500}) {
    JukeboxState state;
    state.library.setSongCount(count);
    for (std::int32_t current = 1; current <= count; ++current) {
      SCOPED_TRACE(std::to_string(count) + " songs, song " + std::to_string(current));
      state.currentSong = current;
      TextScreen screen = MarkedScreen();
      const TextScreen before = screen;
      DrawSongGrid(state, screen);
      // Nothing outside rows 16 to 21, columns 7 to 59.
      for (int row = 1; row <= TextScreen::kRows; ++row) {
        for (int col = 1; col <= TextScreen::kCols; ++col) {
          const bool inWindow = row >= 16 && row <= 21 && col >= 7 && col <= 59;
          if (!inWindow && !(screen.cell(row, col) == before.cell(row, col))) {
            FAIL() << "covered " << row << "," << col;
          }
        }
      }
      // Whole numbers, one after the other, the current one among them in white.
      std::set<std::int32_t> shown;
      std::int32_t last = 0;
      for (int row = 16; row <= 21; ++row) {
        for (const std::int32_t number : NumbersOnRow(screen, row)) {
          EXPECT_EQ(number, last == 0 ? number : last + 1);
          last = number;
          shown.insert(number);
        }
      }
      ASSERT_TRUE(shown.count(current));
      EXPECT_LE(shown.size(), 78u);
      const GridNumber* mine = nullptr;
      const SongGridView view = SongGridLayout(count, current);
      for (const GridNumber& number : view.numbers) {
        if (number.song == current) mine = &number;
      }
      ASSERT_NE(mine, nullptr);
      EXPECT_EQ(screen.cell(mine->row, mine->col + 1).fg, 15);
      // The marks say whether songs lie beyond the window.
      EXPECT_EQ(screen.cell(16, 59).ch == 0x1E, *shown.begin() > 1);
      EXPECT_EQ(screen.cell(21, 59).ch == 0x1F, *shown.rbegin() < count);
    }
  }
}

TEST(SongGridTest, CollectionsThatFitAreDrawnAsEver) {
  // 99 songs: 17 to a row from 99 at row 21, column 55, up to 1 on row 16.
  JukeboxState state;
  state.library.setSongCount(99);
  state.currentSong = 1;
  TextScreen screen;
  DrawSongGrid(state, screen);
  EXPECT_EQ(TextAt(screen, 21, 7, 52), " 83 84 85 86 87 88 89 90 91 92 93 94 95 96 97 98 99 ");
  EXPECT_EQ(TextAt(screen, 16, 7, 52), std::string(9, ' ') + " 1  2  3  4  5  6  7  8  9  10 11 12 13 14 ");
  EXPECT_EQ(TextAt(screen, 15, 7, 52), std::string(52, ' '));
  EXPECT_FALSE(SongGridLayout(99, 50).windowed);
  EXPECT_EQ(SongGridLayout(99, 50).numbers.size(), 99u);
}

TEST(SongGridTest, ClicksFindTheNumbersTheWindowShows) {
  for (const std::int32_t current : {1, 150, 500}) {
    SCOPED_TRACE(current);
    const SongGridView view = SongGridLayout(500, current);
    for (const GridNumber& number : view.numbers) {
      // A number's digits start one cell after its leading blank.
      EXPECT_EQ(SongNumberAt(500, current, number.row, number.col + 1), number.song);
      EXPECT_EQ(SongNumberAt(500, current, number.row, number.col), std::nullopt);
    }
    EXPECT_EQ(SongNumberAt(500, current, 15, 10), std::nullopt);
  }
}

class GridLoopTest : public JukeboxFixture {};

TEST_F(GridLoopTest, SongsAdvanceAndTheRowsAroundTheGridStayAsTheyWere) {
  for (const int count : {200, 500}) {
    SCOPED_TRACE(count);
    std::vector<Song> songs;
    for (int k = 1; k <= count; ++k) songs.push_back(Song{{"c" + std::to_string(k)}});
    state = std::make_unique<JukeboxState>();
    Load(songs);
    ASSERT_EQ(Passes(1), LoopExit::PassLimit);
    // Rows that show nothing of the song playing: the rule and buttons, the
    // rows between the music line and the grid, and those below the title.
    const std::vector<int> steadyRows = {4, 7, 8, 9, 12, 13, 14, 15, 23, 24, 25};
    std::vector<std::string> before;
    for (const int row : steadyRows) before.push_back(Row(row));
    // The main box between the music line and the grid holds nothing.
    for (const int row : {12, 13, 14, 15}) ASSERT_EQ(TextAt(screen, row, 5, 55), std::string(55, ' ')) << row;
    for (int song = 2; song <= count; song += 7) {
      while (state->currentSong < song) Press(keys::kRight, 1);
      ASSERT_EQ(state->currentSong, song);
      for (std::size_t k = 0; k < steadyRows.size(); ++k) {
        ASSERT_EQ(Row(steadyRows[k]), before[k]) << "row " << steadyRows[k] << " at song " << song;
      }
      ASSERT_EQ(TextAt(screen, 22, 7, 12), "Song Title: ");
      Passes(1);
      const std::string songRow = "Song " + std::to_string(song) + " of " + std::to_string(count);
      ASSERT_EQ(TextAt(screen, 6, 7, songRow.size()), songRow);
    }
  }
}

TEST_F(GridLoopTest, AClickOnANumberOfTheWindowPlaysIt) {
  std::vector<Song> songs;
  for (int k = 1; k <= 300; ++k) songs.push_back(Song{{"c" + std::to_string(k)}});
  Load(songs);
  ASSERT_EQ(Passes(1), LoopExit::PassLimit);
  Press(keys::kDown, 1);  // 17 on, to song 18
  for (int k = 0; k < 8; ++k) Press(keys::kDown, 1);
  ASSERT_EQ(state->currentSong, 154);
  const SongGridView view = SongGridLayout(300, 154);
  const GridNumber& target = view.numbers.front();  // the highest number shown
  ASSERT_NE(target.song, 154);
  terminal.pushClick(target.row, target.col + 2);
  Passes(2);
  EXPECT_EQ(state->currentSong, target.song);
  EXPECT_EQ(state->currentMusicLine, "c" + std::to_string(target.song));
}

}  // namespace
}  // namespace melotar
