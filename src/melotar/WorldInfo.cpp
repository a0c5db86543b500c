#include "melotar/WorldInfo.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <utility>

#include "common/AsciiText.h"
#include "common/ByteSource.h"
#include "common/Cp437.h"
#include "common/HelpLayout.h"
#include "common/VisibleText.h"
#include "melotar/CollectionInfo.h"
#include "melotar/SongPlayback.h"
#include "music/Drums.h"
#include "music/JukeboxTimer.h"
#include "music/SongNavigation.h"
#include "platform/LocalTime.h"
#include "platform/WorldFile.h"
#include "world/Provenance.h"
#include "world/WorldMusic.h"
#include "world/WorldReader.h"

namespace melotar {

namespace {

std::string_view KindName(world::WorldKind kind) { return kind == world::WorldKind::Zzt ? "ZZT" : "Super ZZT"; }

// What the file of a world is: a board file (.brd), a member of an archive,
// or a world file.
std::string_view FileKindName(const WorldInfo& info) {
  const std::string& path = info.path;
  if (path.size() >= 4 && asciiLowerCase(path.substr(path.size() - 4)) == ".brd") return "board";
  return info.archiveMember ? "archive member" : "world";
}

ExtractionSettings ScanSettings(const std::string& path) {
  ExtractionSettings settings;
  // The title is the file name without folder or extension: worlds/TOWN.ZZT gives TOWN.
  settings.title = std::filesystem::path(path).stem().string();
  std::tie(settings.dateText, settings.timeText) = LocalDateAndTime();
  // The players' rule: "#play" in any case, as the game reads its commands.
  settings.playInAnyCase = true;
  return settings;
}

// The songs and lines the extractor finds, its text thrown away.
ExtractionResult CountMusic(std::string_view bytes, const ExtractionSettings& settings) {
  class Discard : public TextSink {
   public:
    void write(std::string_view) override {}
  } discard;
  MemoryByteSource source(bytes);
  return ExtractMusic(source, discard, settings);
}

// Each object holding kept lines, with its lines in file order.
// The objects that play, each timed as its lines come: lines come in file
// order, so each object's lines come together, and objects in the order of
// their boards and status elements, the order they are listed in. One
// translator state runs through all of them, as when each object's lines
// were played in turn; only the object being timed holds a timer.
class ObjectTimes {
 public:
  ObjectTimes() { LoadDrumTable(state_.drumTable); }

  void add(const world::LineSource& source, std::string_view music) {
    if (objects_.empty() || objects_.back().board != source.board ||
        objects_.back().statusElement != *source.statusElement) {
      finishObject();
      MusicObject object;
      object.board = source.board;
      object.boardTitle = source.boardTitle;
      object.statusElement = *source.statusElement;
      object.x = source.x;
      object.y = source.y;
      object.name = source.objectName;
      objects_.push_back(std::move(object));
      timer_.emplace();
    }
    ++objects_.back().playLines;
    PlayLineAsJukebox(state_, *timer_, music);
  }

  std::vector<MusicObject> take() {
    finishObject();
    return std::move(objects_);
  }

 private:
  void finishObject() {
    if (!objects_.empty()) objects_.back().playingSeconds = PlaybackTicksToSeconds(timer_->soundEndTick());
  }

  CollectionPlayState state_;
  std::optional<JukeboxTimer> timer_;
  std::vector<MusicObject> objects_;
};

std::string ObjectText(const MusicObject& object) {
  return cp437ToUtf8(object.boardTitle) + (object.name.empty() ? "" : ": " + cp437ToUtf8(object.name));
}

}  // namespace

WorldInfo DescribeWorld(const std::string& path, std::string_view bytes) {
  world::World world;
  try {
    world = world::ReadWorld(bytes);
  } catch (const world::NotAWorld& error) {
    throw std::runtime_error(path + ": " + error.what());
  }
  WorldInfo info;
  info.path = path;
  info.kind = world.kind;
  info.name = world.name;
  info.declaredBoards = world.declaredBoards;
  info.damage = world.damage;
  for (const world::Board& board : world.boards)
    info.boards.push_back({board.number, board.title, static_cast<int>(board.statusElements.size())});

  // What tunemine itself keeps, matching "#play" in lower case only: counted,
  // nothing of it held.
  ExtractionSettings exact = ScanSettings(path);
  exact.playInAnyCase = false;
  const ExtractionResult tunemine = CountMusic(bytes, exact);
  info.tunemineSongs = tunemine.songsFound;
  info.tunemineLines = tunemine.musicLines;

  // One pass in file order, each line handed over by the scan as it is
  // found: the lines outside programs, each object's lines and the time of
  // every kept line, those outside programs too; no line is held.
  CollectionPlayState state;
  LoadDrumTable(state.drumTable);
  JukeboxTimer timer;
  ObjectTimes objects;
  const ExtractionResult scanned = world::ScanAndPlaceLines(
      world, bytes, ScanSettings(path), [&](world::KeptLine& line, const std::optional<world::LineSource>& source) {
        PlayLineAsJukebox(state, timer, line.music);
        if (source && source->statusElement) {
          objects.add(*source, line.music);
          return;
        }
        StrayLine stray{line.virtualLine, line.offset, std::nullopt};
        if (source) stray.board = source->board;
        info.strayLines.push_back(stray);
      });
  info.songs = scanned.songsFound;
  info.musicLines = scanned.musicLines;
  info.objects = objects.take();
  info.totalSeconds = PlaybackTicksToSeconds(timer.soundEndTick());
  return info;
}

WorldInfo DescribeWorldFile(const std::string& path) {
  WorldFile source(path);
  // Refused by its size, before a byte of it is held.
  if (source.sizeBytes() > world::kMaxWorldBytes) throw std::runtime_error(path + ": " + world::WorldTooLarge().what());
  return DescribeWorld(path, world::ReadWholeWorld(source));
}

void WriteWorldInfoText(std::ostream& out, const WorldInfo& info) {
  out << VisibleText(info.path) << "\n";
  out << "  World:      " << cp437ToUtf8(info.name) << " (" << KindName(info.kind) << ", " << info.boards.size()
      << (info.boards.size() == 1 ? " board" : " boards") << ")\n";
  for (const world::WorldDamage& damage : info.damage) {
    out << "  Damaged:    board " << damage.board << " at offset " << damage.offset << ": "
        << VisibleText(damage.reason) << " (" << Counted(info.declaredBoards, "board", "boards") << " declared)\n";
  }
  out << "  Songs:      " << info.songs << " (" << Counted(info.musicLines, "line", "lines") << "; tunemine keeps "
      << info.tunemineLines << (info.tunemineLines == 1 ? " line" : " lines") << " in " << info.tunemineSongs
      << (info.tunemineSongs == 1 ? " song" : " songs") << ")\n";
  out << "  Music time: " << FormatPlayingTime(info.totalSeconds) << "\n";
  out << "  Boards:\n";
  for (const BoardSummary& board : info.boards) {
    char number[16];
    std::snprintf(number, sizeof number, "  %5d  ", board.number);
    out << number << cp437ToUtf8(board.title) << "\n";
  }
  if (!info.objects.empty()) {
    out << "  Board  Position  Lines       Time  Object\n";
    for (const MusicObject& object : info.objects) {
      char row[96];
      const std::string position = "(" + std::to_string(object.x) + "," + std::to_string(object.y) + ")";
      std::snprintf(row, sizeof row, "  %5d  %-8s  %5d  %9s  ", object.board, position.c_str(), object.playLines,
                    FormatPlayingTime(object.playingSeconds).c_str());
      out << row << ObjectText(object) << "\n";
    }
  }
  for (const StrayLine& stray : info.strayLines) {
    out << "  Not in a program: virtual line " << stray.virtualLine << " at offset " << stray.offset;
    if (stray.board) out << " (board " << *stray.board << ")";
    out << "\n";
  }
}

void WriteWorldInfoJson(std::ostream& out, const WorldInfo& info) {
  out << "{\"file\": " << JsonString(info.path) << ", \"kind\": " << JsonString(FileKindName(info))
      << ", \"world\": " << JsonString(KindName(info.kind)) << ", \"name\": " << JsonString(cp437ToUtf8(info.name))
      << ", \"declaredBoards\": " << info.declaredBoards << ", \"damage\": ";
  // "damage" keeps its one object (the first board not read) for readers
  // that know only that; "damagedBoards" lists them all.
  const auto damageJson = [&](const world::WorldDamage& damage) {
    out << "{\"board\": " << damage.board << ", \"offset\": " << damage.offset
        << ", \"reason\": " << JsonString(damage.reason) << "}";
  };
  if (info.damage.empty()) {
    out << "null";
  } else {
    damageJson(info.damage.front());
  }
  out << ", \"damagedBoards\": [";
  for (std::size_t i = 0; i < info.damage.size(); ++i) {
    out << (i ? ", " : "");
    damageJson(info.damage[i]);
  }
  out << "]";
  out << ", \"songCount\": " << info.songs << ", \"musicLines\": " << info.musicLines
      << ", \"tunemineSongCount\": " << info.tunemineSongs << ", \"tunemineMusicLines\": " << info.tunemineLines
      << ", \"totalSeconds\": " << JsonSeconds(info.totalSeconds) << ", \"boards\": [";
  for (std::size_t i = 0; i < info.boards.size(); ++i) {
    const BoardSummary& board = info.boards[i];
    out << (i ? ", " : "") << "{\"number\": " << board.number << ", \"title\": " << JsonString(cp437ToUtf8(board.title))
        << ", \"statusElements\": " << board.statusElements << "}";
  }
  out << "], \"objects\": [";
  for (std::size_t i = 0; i < info.objects.size(); ++i) {
    const MusicObject& object = info.objects[i];
    out << (i ? ", " : "") << "{\"board\": " << object.board
        << ", \"boardTitle\": " << JsonString(cp437ToUtf8(object.boardTitle))
        << ", \"statusElement\": " << object.statusElement << ", \"x\": " << object.x << ", \"y\": " << object.y
        << ", \"name\": " << JsonString(cp437ToUtf8(object.name)) << ", \"playLines\": " << object.playLines
        << ", \"playingSeconds\": " << JsonSeconds(object.playingSeconds) << "}";
  }
  out << "], \"linesOutsidePrograms\": [";
  for (std::size_t i = 0; i < info.strayLines.size(); ++i) {
    const StrayLine& stray = info.strayLines[i];
    out << (i ? ", " : "") << "{\"virtualLine\": " << stray.virtualLine << ", \"offset\": " << stray.offset
        << ", \"board\": " << (stray.board ? std::to_string(*stray.board) : "null") << "}";
  }
  out << "]}";
}

}  // namespace melotar
