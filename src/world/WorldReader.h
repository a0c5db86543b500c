#pragma once
// Reads a world file held in memory as the game loads it. Every read is
// checked against the end of the file and the end of the board it belongs
// to, so a truncated or corrupt world never reads outside its bytes. A board
// damaged inside is left out and reading goes on at the next board, which its
// size field locates; a board whose size runs past the file, or a file that
// ends before the boards its header declares, ends the reading. Each board
// not read is described. A last run of tiles that overshoots the board is cut
// at the board's end, as the game's loader does.
#include <stdexcept>
#include <string_view>

#include "world/World.h"

namespace melotar::world {

// Thrown when the bytes do not start like a ZZT or Super ZZT world.
struct NotAWorld : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Layout constants of the two formats.
struct WorldLayout {
  WorldKind kind;
  std::size_t headerBytes;      // the boards start here
  std::size_t worldNameOffset;  // length byte, then the characters
  std::size_t boardTitleChars;  // the title's room after its length byte
  int widthTiles;
  int heightTiles;
  std::size_t boardInfoBytes;
  std::size_t statusElementBytes;  // without its program
};

const WorldLayout& LayoutFor(WorldKind kind);

World ReadWorld(std::string_view text);

}  // namespace melotar::world
