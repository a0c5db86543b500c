#include "world/WorldReader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>

namespace melotar::world {

namespace {

constexpr std::int16_t kZztWorldType = -1;
constexpr std::int16_t kSuperZztWorldType = -2;
constexpr std::size_t kWorldNameChars = 20;
constexpr std::size_t kZztMessageChars = 58;
// A run-length count of 0 stands for 256 tiles: the game counts it down as a byte.
constexpr int kZeroCountRun = 256;

// ZZT: 60x25 boards, 33-byte status elements (8 of them padding).
constexpr WorldLayout kZztLayout{WorldKind::Zzt, 512, 29, 50, 60, 25, 86, 33};
// Super ZZT: 96x80 boards, 25-byte status elements without padding.
constexpr WorldLayout kSuperZztLayout{WorldKind::SuperZzt, 1024, 27, 60, 96, 80, 28, 25};

// A board whose stated size runs this far past its last element is doubtful.
// The game writes every board's size exactly; an editor may leave a little.
constexpr std::uint16_t kMostUnreadBytes = 256;

// Raised inside the reader when a read would pass its limit.
struct Damage {
  // Counted from the start of the file, since cursors run over all its bytes even when limited to
  // one board.
  std::uint64_t offset;
  std::string reason;
};

// Little-endian reads over [pos, limit) of the file's bytes.
class Cursor {
 public:
  Cursor(std::span<const char> bytes, std::size_t pos, std::size_t limit)
      : bytes_(bytes), pos_(pos), limit_(std::min(limit, bytes.size())) {}

  std::size_t pos() const { return pos_; }
  // The first test guards the subtraction: with pos_ 29 and limit_ 10, limit_ - pos_ would wrap to
  // a huge number and nearly any count would seem to fit.
  bool holds(std::size_t count) const { return pos_ <= limit_ && count <= limit_ - pos_; }

  // Every read goes through here, so this is the one place that checks bounds and moves on. The
  // pointer leads into the caller's bytes and lasts only as long as they do.
  const char* take(std::size_t count, const char* what) {
    if (!holds(count)) throw Damage{std::min(pos_, limit_), std::string("the data ends inside ") + what};
    const char* at = bytes_.data() + pos_;
    pos_ += count;
    return at;
  }
  std::uint8_t byte(const char* what) { return static_cast<std::uint8_t>(*take(1, what)); }
  std::int16_t int16(const char* what) {
    // Read as unsigned, because a negative char would spread its sign over the high byte. The
    // bytes FE FF give 0xFFFE, which is -2.
    const auto* p = reinterpret_cast<const unsigned char*>(take(2, what));
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
  }
  std::int32_t int32(const char* what) {
    const auto* p = reinterpret_cast<const unsigned char*>(take(4, what));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
  }
  void skip(std::size_t count, const char* what) { take(count, what); }
  // A string stored as a length byte and `room` characters; a length above
  // the room is cut to it.
  std::string shortString(std::size_t room, const char* what) {
    const std::size_t length = std::min<std::size_t>(byte(what), room);
    // The whole room is taken even for a short text, so the next field is found at a fixed
    // distance: a 5-character title in a room of 50 still moves 51 bytes on.
    const char* chars = take(room, what);
    return std::string(chars, length);
  }

 private:
  std::span<const char> bytes_;
  std::size_t pos_;
  std::size_t limit_;
};

std::vector<TileRun> ReadTiles(Cursor& in, int tileCount) {
  std::vector<TileRun> runs;
  int filled = 0;
  while (filled < tileCount) {
    const std::uint8_t count = in.byte("the tiles");
    TileRun run;
    run.tile.element = in.byte("the tiles");
    run.tile.color = in.byte("the tiles");
    // The game stops filling at the board's last tile, whatever is left of the run.
    run.count = std::min(count == 0 ? kZeroCountRun : count, tileCount - filled);
    filled += run.count;
    runs.push_back(run);
  }
  return runs;
}

BoardInfo ReadBoardInfo(Cursor& in, WorldKind kind) {
  const char* what = "the board information";
  BoardInfo info;
  info.maxShots = in.byte(what);
  if (kind == WorldKind::Zzt) info.isDark = in.byte(what) != 0;
  for (std::uint8_t& exit : info.exits) exit = in.byte(what);
  info.restartOnZap = in.byte(what) != 0;
  if (kind == WorldKind::Zzt) info.message = in.shortString(kZztMessageChars, what);
  info.enterX = in.byte(what);
  info.enterY = in.byte(what);
  if (kind == WorldKind::SuperZzt) {
    info.cameraX = in.int16(what);
    info.cameraY = in.int16(what);
  }
  info.timeLimitSeconds = in.int16(what);
  // Fills the record up to boardInfoBytes: for ZZT 70 bytes are read above and 16 skipped, making
  // 86; for Super ZZT 14 and 14 make 28.
  in.skip(kind == WorldKind::Zzt ? 16 : 14, what);  // unused
  return info;
}

StatusElement ReadStatusElement(Cursor& in, const WorldLayout& layout, int index, std::vector<std::string>& programs) {
  const char* what = "a status element";
  const std::size_t start = in.pos();
  StatusElement stat;
  stat.index = index;
  stat.x = in.byte(what);
  stat.y = in.byte(what);
  stat.stepX = in.int16(what);
  stat.stepY = in.int16(what);
  stat.cycle = in.int16(what);
  for (std::uint8_t& p : stat.parameters) p = in.byte(what);
  stat.follower = in.int16(what);
  stat.leader = in.int16(what);
  stat.under.element = in.byte(what);
  stat.under.color = in.byte(what);
  in.int32(what);  // the program pointer of a running game
  in.int16(what);  // the instruction being run
  stat.programLength = in.int16(what);
  in.skip(layout.statusElementBytes - (in.pos() - start), what);
  if (stat.programLength > 0) {
    stat.programOffset = in.pos();
    const auto length = static_cast<std::size_t>(stat.programLength);
    if (!in.holds(length))
      throw Damage{in.pos(), "a program of " + std::to_string(length) + " bytes runs past its board"};
    const char* text = in.take(length, "a program");
    stat.ownProgram = static_cast<std::int32_t>(programs.size());
    programs.emplace_back(text, length);
  } else if (stat.programLength < 0) {
    stat.boundTo = -static_cast<int>(stat.programLength);
  }
  return stat;
}

// A board's size field, read before the board so that the next board can be
// found even when this one is damaged inside.
struct BoardExtent {
  std::size_t offset = 0;
  std::uint16_t sizeBytes = 0;
  // The 2 is the size field itself, which sizeBytes leaves out: a board at 512 with size 1000 ends
  // at 1514, where the next begins.
  std::size_t end() const { return offset + 2 + sizeBytes; }
};

BoardExtent ReadBoardExtent(std::span<const char> bytes, std::size_t offset) {
  if (offset >= bytes.size()) throw Damage{bytes.size(), "the file ends before this board"};
  Cursor sizeField(bytes, offset, bytes.size());
  // Cast back to unsigned, so that a size of 40000 does not come out as -25536.
  const BoardExtent extent{offset, static_cast<std::uint16_t>(sizeField.int16("the board size"))};
  if (extent.end() > bytes.size()) throw Damage{offset, "the board runs past the end of the file"};
  return extent;
}

Board ReadBoard(std::span<const char> bytes, const BoardExtent& extent, const WorldLayout& layout, int number) {
  Cursor in(bytes, extent.offset + 2, extent.end());
  Board board;
  board.number = number;
  board.offset = extent.offset;
  board.sizeBytes = extent.sizeBytes;
  board.widthTiles = layout.widthTiles;
  board.heightTiles = layout.heightTiles;
  board.title = in.shortString(layout.boardTitleChars, "the board title");
  board.tileRuns = ReadTiles(in, layout.widthTiles * layout.heightTiles);
  board.info = ReadBoardInfo(in, layout.kind);
  // The game loads elements 0 to the stored count: below -1 that loop, and
  // so the board, holds none.
  const int statCount = std::max(0, in.int16("the status element count") + 1);
  for (int index = 0; index < statCount; ++index)
    board.statusElements.push_back(ReadStatusElement(in, layout, index, board.programs));
  board.unreadBytes = static_cast<std::uint16_t>(extent.end() - in.pos());
  const StatusElement* player = board.statusElements.empty() ? nullptr : &board.statusElements.front();
  const bool playerOff = player != nullptr && (player->x < 1 || player->y < 1 || player->x > layout.widthTiles ||
                                               player->y > layout.heightTiles);
  board.doubtful = board.unreadBytes > kMostUnreadBytes || playerOff;
  return board;
}

// A doubtful board is read but listed among the damage too, saying why.
void NoteDoubt(const Board& board, std::vector<WorldDamage>& damage) {
  if (!board.doubtful) return;
  const std::string why = board.unreadBytes > kMostUnreadBytes
                              ? "doubtful: it ends " + std::to_string(board.unreadBytes) + " bytes short of its size"
                              : "doubtful: its player stands off the board";
  damage.push_back(WorldDamage{board.number, board.offset, why});
}

}  // namespace

const Tile* Board::tileAt(int x, int y) const {
  if (x < 1 || y < 1 || x > widthTiles || y > heightTiles) return nullptr;
  int index = (y - 1) * widthTiles + (x - 1);
  for (const TileRun& run : tileRuns) {
    if (index < run.count) return &run.tile;
    index -= run.count;
  }
  return nullptr;
}

int Board::tileCount() const {
  int count = 0;
  for (const TileRun& run : tileRuns) count += run.count;
  return count;
}

const std::string& Board::programOf(const StatusElement& stat) const {
  static const std::string kNone;
  const StatusElement* runs = &stat;
  if (stat.boundTo) {
    // A target that is itself bound, or missing, gives no program.
    const auto target = static_cast<std::size_t>(*stat.boundTo);
    if (target >= statusElements.size() || statusElements[target].boundTo) return kNone;
    runs = &statusElements[target];
  }
  if (runs->ownProgram < 0 || static_cast<std::size_t>(runs->ownProgram) >= programs.size()) return kNone;
  return programs[static_cast<std::size_t>(runs->ownProgram)];
}

const WorldLayout& LayoutFor(WorldKind kind) { return kind == WorldKind::Zzt ? kZztLayout : kSuperZztLayout; }

namespace {

// A board file: its size field states the rest of the file. Read as a ZZT
// board and as a Super ZZT one, it is the one that reads whole and leaves
// the fewest bytes of its size unread.
World ReadBoardFile(std::span<const char> bytes) {
  const BoardExtent extent{0, static_cast<std::uint16_t>(bytes.size() - 2)};
  World world;
  world.boardFile = true;
  world.declaredBoards = 1;
  std::optional<Damage> firstDamage;
  for (const WorldKind kind : {WorldKind::Zzt, WorldKind::SuperZzt}) {
    try {
      Board board = ReadBoard(bytes, extent, LayoutFor(kind), 0);
      if (world.boards.empty() || board.unreadBytes < world.boards.front().unreadBytes) {
        world.kind = kind;
        world.boards.clear();
        world.boards.push_back(std::move(board));
      }
    } catch (const Damage& damage) {
      if (!firstDamage) firstDamage = damage;
    }
  }
  if (world.boards.empty()) {
    world.damage.push_back(WorldDamage{0, firstDamage->offset, firstDamage->reason});
  } else {
    NoteDoubt(world.boards.front(), world.damage);
  }
  return world;
}

bool IsBoardFile(std::span<const char> bytes) {
  const auto size =
      static_cast<std::size_t>(static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8));
  return size + 2 == bytes.size();
}

}  // namespace

World ReadWorld(std::string_view text) {
  const std::span<const char> bytes(text.data(), text.size());
  if (bytes.size() < 2) throw NotAWorld("too short to be a world");
  Cursor header(bytes, 0, bytes.size());
  const std::int16_t type = header.int16("the world type");
  if (type != kZztWorldType && type != kSuperZztWorldType) {
    if (IsBoardFile(bytes)) return ReadBoardFile(bytes);
    throw NotAWorld("not a ZZT or Super ZZT world");
  }
  World world;
  world.kind = type == kZztWorldType ? WorldKind::Zzt : WorldKind::SuperZzt;
  const WorldLayout& layout = LayoutFor(world.kind);
  try {
    world.declaredBoards = header.int16("the world header") + 1;
    Cursor name(bytes, layout.worldNameOffset, bytes.size());
    world.name = name.shortString(kWorldNameChars, "the world header");
    if (bytes.size() < layout.headerBytes) throw Damage{bytes.size(), "the data ends inside the world header"};
  } catch (const Damage& damage) {
    world.damage.push_back(WorldDamage{0, damage.offset, damage.reason});
    return world;
  }
  std::size_t offset = layout.headerBytes;
  for (int number = 0; number < world.declaredBoards; ++number) {
    BoardExtent extent;
    try {
      extent = ReadBoardExtent(bytes, offset);
    } catch (const Damage& damage) {
      world.damage.push_back(WorldDamage{number, damage.offset, damage.reason});
      return world;
    }
    try {
      world.boards.push_back(ReadBoard(bytes, extent, layout, number));
      NoteDoubt(world.boards.back(), world.damage);
    } catch (const Damage& damage) {
      world.damage.push_back(WorldDamage{number, damage.offset, damage.reason});
    }
    offset = extent.end();
  }
  return world;
}

}  // namespace melotar::world
