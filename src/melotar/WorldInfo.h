#pragma once
// What `melotar info` tells about a world: its name, kind and boards, and
// each object whose program holds music the byte scan keeps, with its board,
// name, position, number of such "#play" lines and how long jukebox plays
// them. Kept lines that lie in no program (board data that looks like music)
// are listed too.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "world/World.h"

namespace melotar {

struct BoardSummary {
  int number = 0;
  std::string title;  // code page 437
  int statusElements = 0;
};

struct MusicObject {
  int board = 0;
  std::string boardTitle;  // code page 437
  int statusElement = 0;
  int x = 0;
  int y = 0;
  std::string name;  // from "@name", may be empty
  int playLines = 0;
  double playingSeconds = 0;
};

struct StrayLine {
  std::int64_t virtualLine = 0;
  std::uint64_t offset = 0;
  std::optional<int> board;  // the board whose data holds it
};

struct WorldInfo {
  std::string path;
  world::WorldKind kind = world::WorldKind::Zzt;
  bool archiveMember = false;  // read from inside a ZIP archive
  std::string name;
  int declaredBoards = 0;
  std::vector<BoardSummary> boards;
  std::vector<world::WorldDamage> damage;  // the boards not read
  // Songs and lines by the players' rule ("#play" in any case), and by
  // tunemine's (lower case only).
  std::int64_t songs = 0;
  std::int64_t musicLines = 0;
  std::vector<MusicObject> objects;  // in board and status element order
  std::vector<StrayLine> strayLines;
  std::int64_t tunemineSongs = 0;
  std::int64_t tunemineLines = 0;
  double totalSeconds = 0;  // of every kept line, in programs or not
};

// Reads the world from `bytes`; `path` names it in the output. Throws
// std::runtime_error naming `path` when the bytes are no world.
WorldInfo DescribeWorld(const std::string& path, std::string_view bytes);

// Reads the world file at `path` whole and describes it; a file past the
// size limit is refused (std::runtime_error naming `path`) before it is read.
WorldInfo DescribeWorldFile(const std::string& path);

void WriteWorldInfoText(std::ostream& out, const WorldInfo& info);
// One JSON object, texts in UTF-8.
void WriteWorldInfoJson(std::ostream& out, const WorldInfo& info);

}  // namespace melotar
