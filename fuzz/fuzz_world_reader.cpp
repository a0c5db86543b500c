// Arbitrary bytes as a world file: the reader never reads outside them (the
// input buffer is exactly their size, under AddressSanitizer), every board it
// returns is consistent with its sizes and lies after the previous one, every
// board it leaves out is described, and every line the byte scan
// keeps is placed inside the board and program that hold its offset.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "world/Provenance.h"
#include "world/WorldReader.h"

using namespace melotar;
using namespace melotar::world;

namespace {

// Checks one board against the world's layout and against the raw bytes. It runs for each board in
// the list before the placed lines are checked, and the lookup of a status element by number
// further down relies on it.
void CheckBoard(const Board& board, std::string_view bytes, const WorldLayout& layout) {
  fuzz::check(board.widthTiles == layout.widthTiles && board.heightTiles == layout.heightTiles, "board size in tiles");
  fuzz::check(board.tileCount() == board.widthTiles * board.heightTiles, "tile count");
  fuzz::check(board.title.size() <= layout.boardTitleChars, "title within its room");
  // The board's size does not count the two bytes at its offset, so the body starts after them. A
  // board at offset 600 with size 100 has its body in bytes 602 up to, but not including, 702.
  const std::uint64_t start = board.offset + 2;
  const std::uint64_t end = start + board.sizeBytes;
  fuzz::check(end <= bytes.size(), "board inside the file");
  for (std::size_t i = 0; i < board.statusElements.size(); ++i) {
    const StatusElement& stat = board.statusElements[i];
    fuzz::check(stat.index == static_cast<int>(i), "status elements numbered in order");
    // The sign of the length picks the case: positive is a program stored in this board, negative
    // is a link to another element, zero is no program.
    if (stat.programLength > 0) {
      fuzz::check(stat.programOffset >= start && stat.programOffset + stat.programLength <= end,
                  "program inside its board");
      fuzz::check(stat.ownProgram >= 0 && static_cast<std::size_t>(stat.ownProgram) < board.programs.size(),
                  "a program of its own is one of its board's");
      // The range check above has to come first, because substr throws when its offset lies past
      // the end of the bytes.
      fuzz::check(board.programOf(stat) == bytes.substr(stat.programOffset, stat.programLength),
                  "program is its bytes");
    } else if (stat.programLength < 0) {
      // A length of -3 means the element is bound to element 3.
      fuzz::check(stat.boundTo == -static_cast<int>(stat.programLength), "bound to the element it names");
    } else {
      fuzz::check(stat.ownProgram == -1 && board.programOf(stat).empty(), "no program without a length");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  World world;
  try {
    world = ReadWorld(bytes);
  } catch (const NotAWorld&) {
    // As a little-endian 16-bit number these two bytes are -1 or -2. The check goes one way only:
    // other input may be rejected or accepted.
    const bool typed = size >= 2 && data[1] == 0xff && (data[0] == 0xff || data[0] == 0xfe);
    fuzz::check(!typed, "a world type is always read as a world");
    return 0;
  }
  const WorldLayout& layout = LayoutFor(world.kind);
  fuzz::check(world.name.size() <= 20, "world name within its room");
  int previousNumber = -1;
  // Starting from the header size makes the first board lie behind the header. Later boards may
  // begin exactly at the previous end or leave a gap.
  std::uint64_t previousEnd = layout.headerBytes;
  for (const Board& board : world.boards) {
    fuzz::check(board.number > previousNumber, "boards numbered in order");
    fuzz::check(board.offset >= previousEnd, "boards do not overlap");
    CheckBoard(board, bytes, layout);
    previousNumber = board.number;
    previousEnd = board.offset + 2 + board.sizeBytes;
  }
  // A doubtful board is read and reported too; any other damaged board is not read.
  std::size_t doubtfulReported = 0;
  for (const WorldDamage& damage : world.damage) {
    fuzz::check(damage.offset <= size, "damage inside the file");
    fuzz::check(!damage.reason.empty(), "damage says why");
    for (const Board& board : world.boards) {
      if (board.number != damage.board) continue;
      fuzz::check(board.doubtful, "a damaged board is not read unless it is only doubtful");
      ++doubtfulReported;
    }
  }
  for (const Board& board : world.boards) {
    if (!board.doubtful) continue;
    const bool reported = std::any_of(world.damage.begin(), world.damage.end(),
                                      [&](const WorldDamage& d) { return d.board == board.number; });
    fuzz::check(reported, "a doubtful board is reported");
  }
  // Every declared board is either read or reported, until the reading ends.
  const std::size_t accounted = world.boards.size() + world.damage.size() - doubtfulReported;
  if (world.damage.size() == doubtfulReported) {
    fuzz::check(static_cast<int>(world.boards.size()) == std::max(world.declaredBoards, 0), "every board read");
  } else {
    const int reached = static_cast<int>(accounted);
    // Board numbers start at 0, hence the + 1. With boards 0 and 1 read, the last damage at board
    // 2 and ten declared, three are accounted for, which equals 2 + 1.
    fuzz::check(reached == std::max(world.declaredBoards, 0) || reached == world.damage.back().board + 1,
                "each board up to the last damage is read or reported");
  }

  ExtractionSettings settings;
  settings.title = "Fuzz";
  settings.dateText = "01-31-1999";
  settings.timeText = "13:45:00";
  const ScannedMusic scanned = ScanMusic(bytes, settings);
  fuzz::check(static_cast<std::int64_t>(scanned.lines.size()) == scanned.result.musicLines, "every kept line found");
  for (const PlacedLine& line : PlaceLines(world, scanned.lines)) {
    fuzz::check(bytes.substr(line.line.offset, 5) == "#play", "a kept line starts with #play");
    if (!line.source) continue;
    // Searched by number, not used as an index, because boards left out as damaged make the two
    // differ.
    const auto found = std::find_if(world.boards.begin(), world.boards.end(),
                                    [&](const Board& b) { return b.number == line.source->board; });
    fuzz::check(found != world.boards.end(), "placed in a board read");
    const Board& board = *found;
    fuzz::check(line.line.offset >= board.offset && line.line.offset < board.offset + 2 + board.sizeBytes,
                "placed in the board that holds it");
    if (!line.source->statusElement) continue;
    // Indexing is valid because CheckBoard found each element's number equal to its position.
    const StatusElement& stat = board.statusElements[static_cast<std::size_t>(*line.source->statusElement)];
    fuzz::check(line.line.offset >= stat.programOffset && line.line.offset < stat.programOffset + stat.programLength,
                "placed in the program that holds it");
  }
  return 0;
}
