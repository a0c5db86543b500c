#pragma once
// Where the song grid puts the song numbers. A collection of up to 99 songs
// shows every number, 17 to a row 3 columns apart, upward from row 21, the
// highest at the bottom right. A larger one would cover the rows above and
// run its three-digit numbers together, so it shows a window of six rows
// (16 to 21), 13 numbers to a row 4 columns apart, that follows the current
// song, with a mark at the right where more rows lie above or below.
#include <cstdint>
#include <vector>

namespace melotar {

inline constexpr int kSongGridBottomRow = 21;
inline constexpr int kSongGridRightCol = 55;
inline constexpr int kSongGridLeftCol = 7;
// The most songs that show whole, each number apart from its neighbours.
inline constexpr std::int32_t kSongGridMostSongsWhole = 99;
// The rows of the window, and the column of its marks.
inline constexpr int kSongGridWindowRows = 6;
inline constexpr int kSongGridWindowTopRow = kSongGridBottomRow - kSongGridWindowRows + 1;
inline constexpr int kSongGridMarkCol = 59;

struct GridNumber {
  std::int32_t song;
  int row;
  int col;  // of the number's leading blank
};

struct SongGridView {
  std::vector<GridNumber> numbers;  // in the order they are drawn, the highest song first
  bool windowed = false;
  bool moreAbove = false;  // songs before the window
  bool moreBelow = false;  // songs after it
};

// The numbers the grid shows for a collection, around `currentSong`.
SongGridView SongGridLayout(std::int32_t songCount, std::int32_t currentSong);

// Songs to a row of the grid for a collection of that size.
std::int32_t SongGridRowSongs(std::int32_t songCount);

}  // namespace melotar
