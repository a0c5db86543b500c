/*
 * Places song numbers in rows filled from the bottom right, counting down from the highest.
 * SongGridLayout derives each song's row and column from its distance to the highest number; in a
 * large collection it keeps only a window of rows around the current song.
 */
#include "jukebox/SongGrid.h"

#include <algorithm>

namespace melotar {
namespace {

constexpr int kWholeStepCols = 3;
constexpr int kWindowStepCols = 4;

int StepCols(std::int32_t songCount) { return songCount > kSongGridMostSongsWhole ? kWindowStepCols : kWholeStepCols; }

}  // namespace

std::int32_t SongGridRowSongs(std::int32_t songCount) {
  // Both edge columns can hold a number, hence the + 1: 48 / 3 + 1 = 17, or 48 / 4 + 1 = 13.
  return (kSongGridRightCol - kSongGridLeftCol) / StepCols(songCount) + 1;
}

SongGridView SongGridLayout(std::int32_t songCount, std::int32_t currentSong) {
  SongGridView view;
  const std::int32_t perRow = SongGridRowSongs(songCount);
  const int step = StepCols(songCount);
  // Rows counted from the bottom one (0), which holds the highest numbers.
  const auto rowOf = [&](std::int32_t song) { return (songCount - song) / perRow; };
  std::int32_t lowest = 0;
  std::int32_t highest = songCount > 0 ? rowOf(1) : 0;
  if (songCount > kSongGridMostSongsWhole) {
    view.windowed = true;
    // With 200 songs and song 100 current, its row is 7 of 0..15, so rows 5 to 10 are kept, which
    // hold songs 58 to 135.
    const std::int32_t current = rowOf(std::clamp(currentSong, 1, songCount));
    // The current song's row third from the bottom where the grid allows.
    lowest = std::clamp(current - 2, 0, std::max(0, highest - (kSongGridWindowRows - 1)));
    // This needs the grid's true top row, so it comes before highest is cut to the window.
    view.moreAbove = highest > lowest + kSongGridWindowRows - 1;
    view.moreBelow = lowest > 0;
    highest = std::min(highest, lowest + kSongGridWindowRows - 1);
  }
  for (std::int32_t song = songCount; song >= 1; --song) {
    const std::int32_t row = rowOf(song);
    if (row < lowest || row > highest) continue;
    const int place = static_cast<int>((songCount - song) % perRow);
    view.numbers.push_back(
        {song, kSongGridBottomRow - static_cast<int>(row - lowest), kSongGridRightCol - step * place});
  }
  return view;
}

}  // namespace melotar
