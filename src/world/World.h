#pragma once
// A ZZT or Super ZZT world (or saved game) as its file lays it out: a header
// with the world's name, then its boards, each with a title, run-length
// encoded tiles, board information and status elements that may carry a
// program (object code, lines ended by CR). Texts are code page 437 bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace melotar::world {

enum class WorldKind { Zzt, SuperZzt };

struct Tile {
  std::uint8_t element = 0;
  std::uint8_t color = 0;
};

struct BoardInfo {
  std::uint8_t maxShots = 0;
  bool isDark = false;                  // ZZT only
  std::array<std::uint8_t, 4> exits{};  // boards to the north, south, west, east
  bool restartOnZap = false;
  std::string message;  // ZZT only
  std::uint8_t enterX = 0;
  std::uint8_t enterY = 0;
  std::int16_t cameraX = 0;  // Super ZZT only
  std::int16_t cameraY = 0;  // Super ZZT only
  std::int16_t timeLimitSeconds = 0;
};

// One record per element, kept small: a world at the size limit may hold
// two million of them, most bound to another element's program.
struct StatusElement {
  int index = 0;       // 0 is the player
  std::uint8_t x = 0;  // 1-based board column
  std::uint8_t y = 0;  // 1-based board row
  std::int16_t stepX = 0;
  std::int16_t stepY = 0;
  std::int16_t cycle = 0;
  std::array<std::uint8_t, 3> parameters{};
  std::int16_t follower = -1;
  std::int16_t leader = -1;
  Tile under;
  // As stored: above 0 the program's length in bytes; below 0 the program
  // is the one of status element -programLength ("bound").
  std::int16_t programLength = 0;
  std::optional<int> boundTo;  // the element whose program this one runs
  // Its own program, as a place in its board's `programs`, or -1; a bound
  // element has none (Board::programOf gives the one it runs), so a world
  // of many bound copies costs no more than its bytes.
  std::int32_t ownProgram = -1;
  std::uint64_t programOffset = 0;  // file offset of its own program text
};

// A run of equal tiles as the board stores it, the last one cut at the
// board's end; a board keeps its runs rather than one entry per tile.
struct TileRun {
  int count = 0;
  Tile tile;
};

struct Board {
  int number = 0;  // 0 is the title screen
  std::string title;
  int widthTiles = 0;
  int heightTiles = 0;
  std::vector<TileRun> tileRuns;  // row by row, widthTiles * heightTiles tiles in all
  BoardInfo info;
  std::vector<StatusElement> statusElements;
  std::vector<std::string> programs;  // the texts of the elements' own programs, in their order
  std::uint64_t offset = 0;           // file offset of the board's size field
  std::uint16_t sizeBytes = 0;        // the bytes after the size field
  // The bytes of the stated size past the board's last element: a sound
  // board has none.
  std::uint16_t unreadBytes = 0;
  // A board read whole that ends far short of its stated size, or whose
  // player stands off the board: what it says of its objects is not
  // trusted for names.
  bool doubtful = false;

  // The tile under a 1-based position, or nothing outside the board.
  const Tile* tileAt(int x, int y) const;
  int tileCount() const;
  // The program a status element runs: its own, or the one of the element
  // it is bound to when that one has its own; empty otherwise.
  const std::string& programOf(const StatusElement& stat) const;
};

// A board that could not be read: its number, the file offset at which its
// data ran out or went wrong, and why. Boards are length-prefixed, so damage
// inside one board hides only that board; damage to a board's size (or the
// end of the file) ends the reading there.
struct WorldDamage {
  int board = 0;
  std::uint64_t offset = 0;
  std::string reason;
};

struct World {
  WorldKind kind = WorldKind::Zzt;
  // A board file as the editor exports it: one board, its size before it,
  // no world header.
  bool boardFile = false;
  int declaredBoards = 0;  // the title screen included
  std::string name;
  std::vector<Board> boards;        // the boards read, in file order
  std::vector<WorldDamage> damage;  // every board not read, and every doubtful one, in file order
};

}  // namespace melotar::world
