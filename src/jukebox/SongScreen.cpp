#include "jukebox/SongScreen.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "common/NumberText.h"
#include "common/TitleFit.h"
#include "jukebox/SongGrid.h"
#include "jukebox/Widgets.h"

namespace melotar {
namespace {

constexpr int kSongTextRow = 3;
constexpr int kLineTextRow = 7;
constexpr int kMusicTextRow = 8;
constexpr int kMusicRow = kMusicTextRow + kTextRowOffset;  // screen row 11
constexpr int kStatusRowWidth = 50;
constexpr int kMusicRowWidth = 45;

// The percentage sits in the main box's title bar from row 3, column 28.
constexpr int kPercentRow = 3;
constexpr int kPercentCol = 28;
constexpr std::size_t kPercentChars = 6;

// Marks of a grid window that has more songs above or below it.
constexpr char kMoreAboveMark = '\x1E';
constexpr char kMoreBelowMark = '\x1F';

constexpr int kTitleRow = 22;
constexpr std::size_t kTitleMaxChars = 39;
constexpr std::size_t kTitleCutChars = 36;

constexpr char kFullBlock = '\xDB';

// Cells left from the cursor (placed, not after a wrap) to the end of the
// screen: text longer than this would scroll the screen, which the player
// never means to do.
std::size_t CellsLeftOnScreen(const TextScreen& screen) {
  return static_cast<std::size_t>((TextScreen::kRows - screen.cursorRow()) * TextScreen::kCols +
                                  (TextScreen::kCols - screen.cursorCol() + 1));
}

void PrintWithinScreen(TextScreen& screen, std::string_view text) {
  screen.print(text.substr(0, CellsLeftOnScreen(screen)));
}

// Screen position of the n-th character (1-based) of text written from
// (row, col), following its wrap at column 80; false when it is off screen.
bool WrappedPosition(int row, int col, std::int64_t n, int& outRow, int& outCol) {
  const std::int64_t offset = static_cast<std::int64_t>(col - 1) + (n - 1);
  const std::int64_t r = row + offset / TextScreen::kCols;
  if (r > TextScreen::kRows) return false;
  outRow = static_cast<int>(r);
  outCol = static_cast<int>(offset % TextScreen::kCols) + 1;
  return true;
}

}  // namespace

int ProgressDivisor(std::int32_t songLength) {
  // One bar cell per d lines: the longer the song, the more lines a cell.
  constexpr struct {
    std::int32_t aboveLines;
    int divisor;
  } kSteps[] = {{20, 2}, {80, 4}, {120, 6}, {160, 8}, {200, 10}, {240, 12}, {280, 14}, {320, 16}};
  int divisor = 1;
  for (const auto& step : kSteps) {
    if (songLength > step.aboveLines) divisor = step.divisor;
  }
  return divisor;
}

std::string ProgressPercentText(std::int32_t doneLines, std::int32_t songLength) {
  if (songLength == 0) return numberText(0);
  const double percent = static_cast<double>(doneLines) / static_cast<double>(songLength) * 100.0;
  // Kept from the player's design: the text is cut to six characters, not
  // rounded (" .3115", " 33.33"). Pinned by LoopTest.PercentageKeepsSixCharacters.
  return numberText(percent).substr(0, kPercentChars);
}

void ShowSongRowAndProgress(const JukeboxState& state, TextScreen& screen) {
  const SongLibrary& library = state.library;
  const std::int32_t song = state.currentSong;
  ShowTextRow(screen, kSongTextRow, std::string(kStatusRowWidth, ' '));
  ShowTextRow(screen, kSongTextRow, "Song" + numberText(song) + " of" + numberText(library.songCount()) + "  ");

  screen.setColor(15, 0);
  const std::int32_t length = library.songLength(song);
  const std::int32_t start = library.songStartLine(song);
  const std::int32_t done = library.lineCounter() - start;
  const std::int32_t left = start + length - library.lineCounter();
  const int divisor = ProgressDivisor(length);
  // The bar may run past the box (long songs) but never past the screen.
  const std::size_t room = CellsLeftOnScreen(screen);
  const std::size_t doneCells = std::min(room, static_cast<std::size_t>(std::max(0, done / divisor)));
  const std::size_t leftCells = std::min(room - doneCells, static_cast<std::size_t>(std::max(0, left / divisor)));
  screen.print(std::string(doneCells, kFullBlock));
  screen.print(std::string(leftCells, ' '));

  screen.setColor(15, 1);
  screen.locate(kPercentRow, kPercentCol);
  screen.printLine("-" + std::string(15, ' '));
  screen.locate(kPercentRow, kPercentCol);
  screen.print("-");
  screen.setColor(14, 1);
  screen.print(ProgressPercentText(done, length));
  screen.printLine("%");
}

void ShowLineRowsWithoutMusic(const JukeboxState& state, TextScreen& screen) {
  const std::int32_t lineInSong = state.library.lineCounter() - state.library.songStartLine(state.currentSong);
  ShowTextRow(screen, kLineTextRow,
              "Line:" + numberText(lineInSong) + "  Octave:" + numberText(state.octaveCounter) +
                  "  Speed:" + numberText(state.noteLengthValue) + "   ");
  ShowTextRow(screen, kMusicTextRow, std::string(kMusicRowWidth, ' '));
}

void ShowLineRows(const JukeboxState& state, TextScreen& screen) {
  ShowLineRowsWithoutMusic(state, screen);

  // A long line held as a moving window shows its start, and the position
  // counts from the line's first byte.
  const MusicLinePlace& place = state.currentMusicLinePlace;
  const std::string_view line = place.offset > 0 ? std::string_view(place.start) : state.currentMusicLine;
  const std::int64_t position = place.offset + state.symbolPosition;
  switch (state.playMode) {
    case PlayMode::Pause:
      screen.locate(kMusicRow, kTextColumn);
      screen.setColor(16, 7);  // blinking black
      PrintWithinScreen(screen, line);
      break;
    case PlayMode::Play: {
      screen.setColor(0, 7);
      screen.locate(kMusicRow, kTextColumn);
      PrintWithinScreen(screen, line);
      screen.locate(kMusicRow, kTextColumn);
      screen.setColor(8, 7);
      const auto played = static_cast<std::size_t>(std::max<std::int64_t>(0, position - 1));
      PrintWithinScreen(screen, line.substr(0, std::min(played, line.size())));
      if (position >= 2 && static_cast<std::size_t>(position - 2) < line.size()) {
        // The symbol just played, in white; a line longer than the row wraps
        // and the mark follows it.
        int row = 0;
        int col = 0;
        if (WrappedPosition(kMusicRow, kTextColumn, position - 1, row, col)) {
          screen.locate(row, col);
          screen.setColor(15, 7);
          screen.print(line.substr(static_cast<std::size_t>(position - 2), 1));
        }
      }
      break;
    }
    case PlayMode::Stop: break;
  }
}

void ShowTimeRow(TextScreen& screen, double elapsedSeconds, double totalSeconds) {
  // The row's cells up to the shuffle label at column 48.
  constexpr std::size_t kTimeRowCells = 40;
  std::string text =
      MinutesAndSeconds(std::min(elapsedSeconds, totalSeconds)) + " / " + MinutesAndSeconds(totalSeconds);
  text.resize(kTimeRowCells, ' ');
  ShowTextRow(screen, 1, text);
}

void DrawSongGrid(const JukeboxState& state, TextScreen& screen) {
  const SongGridView view = SongGridLayout(state.library.songCount(), state.currentSong);
  if (view.windowed) {
    // The rows of the window, from the first number's column to the box's edge.
    screen.setColor(0, 7);
    for (int row = kSongGridWindowTopRow; row <= kSongGridBottomRow; ++row) {
      screen.locate(row, kSongGridLeftCol);
      screen.print(std::string(kSongGridMarkCol - kSongGridLeftCol + 1, ' '));
    }
  }
  for (const GridNumber& number : view.numbers) {
    screen.setColor(number.song == state.currentSong ? 15 : 8, 7);
    screen.locate(number.row, number.col);
    screen.print(numberText(number.song) + " ");
  }
  screen.setColor(8, 7);
  if (view.moreAbove) {
    screen.locate(kSongGridWindowTopRow, kSongGridMarkCol);
    screen.print(std::string(1, kMoreAboveMark));
  }
  if (view.moreBelow) {
    screen.locate(kSongGridBottomRow, kSongGridMarkCol);
    screen.print(std::string(1, kMoreBelowMark));
  }
}

void DrawSongTitleRow(const JukeboxState& state, TextScreen& screen) {
  // The title's own cells, columns 19 to 57, so that no character of a
  // longer earlier title stays behind a shorter or empty one.
  screen.locate(kTitleRow, 19);
  screen.print(std::string(kTitleMaxChars, ' '));
  screen.setColor(0, 7);
  screen.locate(kTitleRow, 7);
  screen.print("Song Title: ");
  const std::string& title = state.library.songTitle(state.currentSong);
  // A world's song is named "Board: object": cut so that the object shows.
  if (state.worldCollection) {
    screen.print(FitSongTitle(title, kTitleMaxChars));
  } else {
    screen.print(title.size() > kTitleMaxChars ? title.substr(0, kTitleCutChars) + "..." : title);
  }
}

}  // namespace melotar
