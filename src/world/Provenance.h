#pragma once
// Where the music of a world comes from. The world's bytes go through the
// extractor's byte scan unchanged; each line it keeps is then placed by its
// file offset: the board whose data holds it, and the status element whose
// program holds it, with the object's name when its program starts "@name".
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "music/Extractor.h"
#include "world/World.h"

namespace melotar::world {

// One line the byte scan kept.
struct KeptLine {
  std::int64_t virtualLine = 0;
  std::uint64_t offset = 0;  // of its "#play" in the world file
  std::int64_t song = 0;     // the song it was written into, from 1
  std::string music;         // as written to the TUN file
};

// The extractor's whole output for a world, and the lines it kept.
struct ScannedMusic {
  std::string tun;
  ExtractionResult result;
  std::vector<KeptLine> lines;
};

// Which kept lines a scan records: all of them, or only the first line of
// each song, all that its title needs (so memory follows the songs, not the
// lines).
enum class ScanKeeps { EveryLine, FirstLineOfEachSong };

// `heartbeat`, when given, is called at the first line and then about every
// kHeartbeatEvery while the scan runs (see ArchiveVisitor::heartbeat).
ScannedMusic ScanMusic(std::string_view worldBytes, const ExtractionSettings& settings,
                       ScanKeeps keeps = ScanKeeps::EveryLine, const std::function<void()>& heartbeat = {});

// Its texts are views into the World it was found in, which must outlive it.
struct LineSource {
  int board = 0;
  std::string_view boardTitle;
  // Absent when the line lies in the board's data but in no program.
  std::optional<int> statusElement;
  int x = 0;
  int y = 0;
  std::string_view objectName;  // empty when the program does not start with "@"
};

// The board and status element whose bytes hold `offset`; nothing when no
// board read holds it.
std::optional<LineSource> FindLineSource(const World& world, std::uint64_t offset);

// The name an object's program gives itself on its first line ("@name"),
// blanks around it removed; empty without one.
std::string_view ObjectName(std::string_view program);

struct PlacedLine {
  KeptLine line;
  std::optional<LineSource> source;
  // True when the line lies in a program: the music an object plays.
  bool inProgram() const { return source && source->statusElement.has_value(); }
};

std::vector<PlacedLine> PlaceLines(const World& world, const std::vector<KeptLine>& lines);
// The same, the lines moved in rather than copied.
std::vector<PlacedLine> PlaceLines(const World& world, std::vector<KeptLine>&& lines);
// Finds the source of each line in turn and hands both over, without a list
// of placed lines: for callers that only sum or group them.
void ForEachPlacedLine(const World& world, std::vector<KeptLine>& lines,
                       const std::function<void(KeptLine& line, const std::optional<LineSource>& source)>& use);
// The scan of `worldBytes` (the world's own bytes), each kept line placed
// and handed over as it is found, in file order: neither the lines nor the
// TUN text are held. Returns the scan's result.
ExtractionResult ScanAndPlaceLines(
    const World& world, std::string_view worldBytes, const ExtractionSettings& settings,
    const std::function<void(KeptLine& line, const std::optional<LineSource>& source)>& use);
// The sources look into the world: never one that is about to go.
std::vector<PlacedLine> PlaceLines(World&& world, const std::vector<KeptLine>& lines) = delete;
std::vector<PlacedLine> PlaceLines(World&& world, std::vector<KeptLine>&& lines) = delete;
std::optional<LineSource> FindLineSource(World&& world, std::uint64_t offset) = delete;

}  // namespace melotar::world
