/*
 * Builds small ZZT and Super ZZT worlds with WorldWriter, reads them back with ReadWorld, and
 * compares boards, tiles, status elements and programs with the specs they were written from. The
 * damage tests first read the undamaged world, then cut the bytes or overwrite a few at offsets
 * worked out from it, and use the undamaged reading as the answer for the boards that must
 * survive. Damage is expected as entries in the world's damage list, while bytes that do not start
 * as a world throw NotAWorld. The last test does the same to a shared world file and is skipped
 * where that file is absent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/TempDirectory.h"
#include "support/WorldWriter.h"
#include "world/WorldReader.h"

using namespace melotar::world;
using melotar::testing::BoardSpec;
using melotar::testing::ObjectSpec;
using melotar::testing::WorldFormat;
using melotar::testing::WorldWriter;

namespace {

// A title board and one board with two objects, the first one named.
std::vector<BoardSpec> SmallWorldBoards() {
  BoardSpec title{"Title screen", {}, "", 0};
  BoardSpec hall{"Music Hall", {}, "Welcome", 0};
  hall.northExit = 0;
  hall.objects.push_back(ObjectSpec{10, 5, "@piano\r#play cdefgab\r#end\r", std::nullopt});
  hall.objects.push_back(ObjectSpec{20, 7, "#play tcdc\r", std::nullopt});
  return {title, hall};
}

// The bytes in a buffer of exactly their size, so a read past the end is
// caught by AddressSanitizer.
class ExactBytes {
 public:
  explicit ExactBytes(std::string_view bytes) : data_(new char[bytes.size() + 1]), size_(bytes.size()) {
    std::copy(bytes.begin(), bytes.end(), data_.get());
  }
  // The view points into the buffer this object owns, so it is valid only while the object lives.
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_;
};

// Pairs the format the writer is given with the kind the reader must report and the board size in
// tiles that goes with it.
struct FormatCase {
  WorldFormat format;
  WorldKind kind;
  int width;
  int height;
};

class WorldReaderFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WorldReaderFormats, ReadsHeaderBoardsTilesAndPrograms) {
  const FormatCase& c = GetParam();
  const WorldWriter writer(c.format);
  const std::string bytes = writer.write("SMALL", SmallWorldBoards());
  // The temporary buffer is freed at the end of this statement, so the checks below look at the
  // world after its input is gone.
  const World world = ReadWorld(ExactBytes(bytes).view());

  EXPECT_EQ(world.kind, c.kind);
  EXPECT_EQ(world.name, "SMALL");
  EXPECT_EQ(world.declaredBoards, 2);
  EXPECT_TRUE(world.damage.empty());
  ASSERT_EQ(world.boards.size(), 2u);
  EXPECT_EQ(world.boards[0].title, "Title screen");
  // The spec lists no objects for this board; the player's element is there all the same and takes
  // index 0 on each board.
  EXPECT_EQ(world.boards[0].statusElements.size(), 1u);  // the player alone

  const Board& hall = world.boards[1];
  EXPECT_EQ(hall.number, 1);
  EXPECT_EQ(hall.title, "Music Hall");
  EXPECT_EQ(hall.widthTiles, c.width);
  EXPECT_EQ(hall.heightTiles, c.height);
  ASSERT_EQ(hall.tileCount(), c.width * c.height);
  EXPECT_EQ(hall.tileAt(10, 5)->element, WorldWriter::kObjectElement);
  EXPECT_EQ(hall.tileAt(20, 7)->element, WorldWriter::kObjectElement);
  EXPECT_EQ(hall.tileAt(11, 5)->element, 0);
  // Tile coordinates start at 1, as in the game: column 0 and the column after the last both give
  // a null pointer.
  EXPECT_EQ(hall.tileAt(0, 1), nullptr);
  EXPECT_EQ(hall.tileAt(c.width + 1, 1), nullptr);
  // SmallWorldBoards sets none of these three values. They are what WorldWriter puts into a board,
  // so a change there has to be matched here.
  EXPECT_EQ(hall.info.maxShots, 1);
  EXPECT_EQ(hall.info.enterX, 2);
  EXPECT_EQ(hall.info.enterY, 3);
  // Super ZZT's board information has no message field, so the spec's "Welcome" can come back only
  // from a ZZT world.
  if (c.kind == WorldKind::Zzt) {
    EXPECT_EQ(hall.info.message, "Welcome");
  }

  // The player comes first, then the two objects in the order of the spec, which makes the piano
  // element 1 and the drum element 2.
  ASSERT_EQ(hall.statusElements.size(), 3u);
  const StatusElement& piano = hall.statusElements[1];
  EXPECT_EQ(piano.index, 1);
  EXPECT_EQ(piano.x, 10);
  EXPECT_EQ(piano.y, 5);
  EXPECT_EQ(piano.cycle, 3);
  EXPECT_EQ(hall.programOf(piano), "@piano\r#play cdefgab\r#end\r");
  // programOffset counts from the start of the world's bytes, not from the start of the board.
  EXPECT_EQ(bytes.substr(piano.programOffset, hall.programOf(piano).size()), hall.programOf(piano));
  const StatusElement& drum = hall.statusElements[2];
  EXPECT_EQ(drum.index, 2);
  EXPECT_EQ(drum.x, 20);
  EXPECT_EQ(drum.y, 7);
  EXPECT_EQ(hall.programOf(drum), "#play tcdc\r");
  EXPECT_EQ(bytes.substr(drum.programOffset, hall.programOf(drum).size()), hall.programOf(drum));

  const std::vector<std::size_t> offsets = writer.boardOffsets(SmallWorldBoards());
  EXPECT_EQ(world.boards[0].offset, offsets[0]);
  EXPECT_EQ(hall.offset, offsets[1]);
  // A board's stored size leaves out its own two bytes, hence the 2. The hall is the last board,
  // so its end is also the end of the bytes.
  EXPECT_EQ(hall.offset + 2 + hall.sizeBytes, bytes.size());
}

INSTANTIATE_TEST_SUITE_P(BothFormats, WorldReaderFormats,
                         ::testing::Values(FormatCase{WorldFormat::Zzt, WorldKind::Zzt, 60, 25},
                                           FormatCase{WorldFormat::SuperZzt, WorldKind::SuperZzt, 96, 80}));

// A cut must not throw as long as the world's type can still be read: the boards before it are
// kept, and exactly one damage entry names the board where reading stopped.
TEST(WorldReader, ATruncatedWorldKeepsTheBoardsBeforeTheCutAndNamesWhereItStopped) {
  for (const WorldFormat format : {WorldFormat::Zzt, WorldFormat::SuperZzt}) {
    const WorldWriter writer(format);
    const std::string bytes = writer.write("SMALL", SmallWorldBoards());
    const std::vector<std::size_t> boardAt = writer.boardOffsets(SmallWorldBoards());
    const World whole = ReadWorld(bytes);
    // Taken from the uncut world, so the cut inside the first program lands in the right place in
    // both formats.
    const std::size_t hallPrograms = whole.boards[1].statusElements[1].programOffset;
    struct Cut {
      std::size_t bytes;
      std::size_t boardsRead;
      int damagedBoard;
    };
    // Each row gives the bytes kept, the boards that survive and the board the damage names. Cut
    // at boardAt[1], for example, the title board is complete, so one board is read and the damage
    // names board 1, of which nothing is left.
    const Cut cuts[] = {
        {10, 0, 0},                // before the world name
        {40, 0, 0},                // inside the header
        {boardAt[0], 0, 0},        // the header alone
        {boardAt[0] + 1, 0, 0},    // half of the first board's size
        {boardAt[0] + 60, 0, 0},   // in the title board's tiles
        {boardAt[1], 1, 1},        // the title board whole
        {boardAt[1] + 30, 1, 1},   // in the second board's title
        {hallPrograms + 3, 1, 1},  // inside the first program
        {bytes.size() - 1, 1, 1},  // one byte short
    };
    for (const Cut& cut : cuts) {
      SCOPED_TRACE("format " + std::to_string(static_cast<int>(format)) + ", cut at " + std::to_string(cut.bytes));
      const ExactBytes truncated(std::string_view(bytes).substr(0, cut.bytes));
      const World world = ReadWorld(truncated.view());
      ASSERT_EQ(world.damage.size(), 1u);
      const WorldDamage& damage = world.damage.front();
      EXPECT_EQ(world.boards.size(), cut.boardsRead);
      EXPECT_EQ(damage.board, cut.damagedBoard);
      EXPECT_LE(damage.offset, cut.bytes);
      // A cut in the header stops the reader before the first board, so the lower bound on the
      // offset holds only for cuts at or after boardAt[0].
      if (cut.bytes >= boardAt[0]) {
        EXPECT_GE(damage.offset, boardAt[static_cast<std::size_t>(cut.damagedBoard)]);
      }
      EXPECT_FALSE(damage.reason.empty());
      for (std::size_t b = 0; b < world.boards.size(); ++b) {
        EXPECT_EQ(world.boards[b].title, whole.boards[b].title);
        EXPECT_EQ(world.boards[b].statusElements.size(), whole.boards[b].statusElements.size());
      }
    }
  }
}

// A title board, a board with music, and a last board with music too.
std::vector<BoardSpec> ThreeBoards() {
  // The attic comes after the hall so that a test can tell whether reading goes on past a damaged
  // board 1.
  std::vector<BoardSpec> boards = SmallWorldBoards();
  BoardSpec attic{"Attic", {}, "", 0};
  attic.objects.push_back(ObjectSpec{3, 3, "@owl\r#play hoot\r", std::nullopt});
  boards.push_back(attic);
  return boards;
}

// What decides how much is lost is whether the board's size still holds. With it the reader can
// step to the next board, so a bad program in board 1 leaves boards 0 and 2; without it the start
// of board 2 is unknown and only board 0 remains.
TEST(WorldReader, DamageInsideABoardHidesOnlyThatBoard) {
  const WorldWriter writer(WorldFormat::Zzt);
  const std::string good = writer.write("SMALL", ThreeBoards());
  const std::vector<std::size_t> boardAt = writer.boardOffsets(ThreeBoards());
  const World whole = ReadWorld(good);
  ASSERT_EQ(whole.boards.size(), 3u);
  // ZZT: 33-byte status elements, the program length 10 bytes before the
  // program, the count before the player, 86 bytes of board information
  // before the count, the last run of tiles before that.
  const std::size_t pianoAt = whole.boards[1].statusElements[1].programOffset;
  const std::size_t pianoLengthAt = pianoAt - 10;
  // Steps back over the piano's element and the player's, 33 bytes each, and then over the
  // two-byte count.
  const std::size_t statCountAt = pianoAt - 33 - 33 - 2;
  const std::size_t lastRunAt = statCountAt - 86 - 3;

  struct Corruption {
    const char* what;
    std::size_t at;
    std::string bytes;
    std::vector<int> boardsRead;
    std::vector<std::pair<int, std::size_t>> damaged;  // board, offset
    int emptied = -1;                                  // a board read without its elements
  };
  // Two-byte numbers are stored low byte first: 00 70 is a length of 28672, fe ff is -2 and ff 7f
  // is a size of 32767. The header's count leaves out the title board, so 4 claims five boards
  // where three exist; only the first missing one, board 3, is reported, at the end of the file.
  const Corruption cases[] = {
      {"a program longer than its board", pianoLengthAt, std::string("\x00\x70", 2), {0, 2}, {{1, pianoAt}}},
      // The game's loop over elements 0 to -2 runs no time.
      {"a status element count below -1", statCountAt, std::string("\xfe\xff", 2), {0, 1, 2}, {}, 1},
      {"a last run of 256 tiles, cut at the board's end", lastRunAt, std::string("\x00", 1), {0, 1, 2}, {}},
      {"a board size past the end of the file", boardAt[1], std::string("\xff\x7f", 2), {0}, {{1, boardAt[1]}}},
      {"a header claiming two boards more than there are",
       2,
       std::string("\x04\x00", 2),
       {0, 1, 2},
       {{3, good.size()}}},
  };
  for (const Corruption& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    // Replaces as many bytes as it writes, so the offsets taken from the good world stay right.
    bytes.replace(c.at, c.bytes.size(), c.bytes);
    const World world = ReadWorld(ExactBytes(bytes).view());
    std::vector<int> read;
    for (const Board& board : world.boards) read.push_back(board.number);
    EXPECT_EQ(read, c.boardsRead);
    std::vector<std::pair<int, std::size_t>> damaged;
    for (const WorldDamage& damage : world.damage) {
      damaged.emplace_back(damage.board, damage.offset);
      EXPECT_FALSE(damage.reason.empty());
    }
    EXPECT_EQ(damaged, c.damaged);
    // The boards read are the boards of the whole world, the last one included.
    for (const Board& board : world.boards) {
      EXPECT_EQ(board.title, whole.boards[static_cast<std::size_t>(board.number)].title);
      // The board with the bad count still appears with its title, but with no elements, not even
      // the player.
      EXPECT_EQ(
          board.statusElements.size(),
          board.number == c.emptied ? 0u : whole.boards[static_cast<std::size_t>(board.number)].statusElements.size());
    }
  }
}

TEST(WorldReader, ALastRunOvershootingTheBoardIsCutAtItsEnd) {
  const WorldWriter writer(WorldFormat::Zzt);
  std::string bytes = writer.write("SMALL", SmallWorldBoards());
  const World whole = ReadWorld(bytes);
  // The same place as lastRunAt in the test above: 10 + 23 make up the piano's 33-byte element,
  // then come the player's element, the count, the board information and the run itself.
  const std::size_t lastRunAt = whole.boards[1].statusElements[1].programOffset - 10 - 23 - 33 - 2 - 86 - 3;
  bytes[lastRunAt] = '\xfa';  // 250 tiles where the board has room for fewer
  const World world = ReadWorld(bytes);
  ASSERT_TRUE(world.damage.empty());
  ASSERT_EQ(world.boards.size(), 2u);
  // The surplus tiles are dropped, and the piano's program still being found shows that what
  // follows the tiles is read from the right place.
  EXPECT_EQ(world.boards[1].tileCount(), 60 * 25);
  EXPECT_EQ(world.boards[1].programOf(world.boards[1].statusElements[1]),
            whole.boards[1].programOf(whole.boards[1].statusElements[1]));
}

TEST(WorldReader, BoundObjectsRunTheProgramTheyPointAt) {
  BoardSpec board{"Copies", {}, "", 0};
  board.objects.push_back(ObjectSpec{5, 5, "@leader\r#play cde\r", std::nullopt});
  // The last field is the index of the status element whose program this one runs. The player is
  // 0, so 1 means the leader.
  board.objects.push_back(ObjectSpec{6, 5, "", 1});
  board.objects.push_back(ObjectSpec{7, 5, "", 9});  // no such element
  const World world = ReadWorld(WorldWriter(WorldFormat::Zzt).write("B", {board}));
  ASSERT_EQ(world.boards.size(), 1u);
  const auto& stats = world.boards[0].statusElements;
  ASSERT_EQ(stats.size(), 4u);
  // A negative program length is a binding: -1 points at element 1.
  EXPECT_EQ(stats[2].programLength, -1);
  EXPECT_EQ(stats[2].boundTo, 1);
  EXPECT_EQ(world.boards[0].programOf(stats[2]), "@leader\r#play cde\r");
  // The copy holds no text of its own: it shares its target's.
  EXPECT_EQ(stats[2].ownProgram, -1);
  EXPECT_EQ(world.boards[0].programs.size(), 1u);
  // Compares addresses, not text, to show that both elements give the very same string.
  EXPECT_EQ(&world.boards[0].programOf(stats[2]), &world.boards[0].programOf(stats[1]));
  // A binding to an element that does not exist is kept as read and gives an empty program.
  EXPECT_EQ(stats[3].boundTo, 9);
  EXPECT_EQ(world.boards[0].programOf(stats[3]), "");
}

// The name has room for 20 characters and the title for 50. A length byte of 255 must give just
// those, without running into the fields behind them.
TEST(WorldReader, LengthBytesAboveTheirRoomAreCutToIt) {
  std::string bytes = WorldWriter(WorldFormat::Zzt).write("NAME", {BoardSpec{"T", {}, "", 0}});
  bytes[29] = '\xff';       // the world name's length
  // A ZZT header takes 512 bytes; the first board follows with its two-byte size and then the
  // title's length byte.
  bytes[512 + 2] = '\xff';  // the board title's length
  const World world = ReadWorld(bytes);
  EXPECT_EQ(world.name.size(), 20u);
  ASSERT_EQ(world.boards.size(), 1u);
  EXPECT_EQ(world.boards[0].title.size(), 50u);
  EXPECT_EQ(world.boards[0].title.substr(0, 1), "T");
}

// A world begins with a two-byte type, -1 for ZZT or -2 for Super ZZT. The inputs are no bytes,
// half a type, a type of 0 and a type of -3. Explicit lengths keep the zero bytes in the string.
TEST(WorldReader, RefusesBytesThatAreNoWorld) {
  for (const std::string& bytes :
       {std::string(""), std::string("\xff"), std::string("\x00\x00 some text", 12), std::string("\xfd\xff", 2)}) {
    EXPECT_THROW(ReadWorld(bytes), NotAWorld) << bytes.size() << " bytes";
  }
}

}  // namespace

namespace {

// --- damage made in a real world ----------------------------------------------

std::filesystem::path SharedWorld(const char* name) {
  return std::filesystem::path(MELOTAR_SHARED_DIR) / "worlds" / name;
}

// Where a ZZT board's tiles end: its runs, 3 bytes each, fill 60 x 25 tiles.
std::size_t TilesEnd(const std::string& bytes, const Board& board) {
  // Steps over the board's two-byte size and its title, a length byte with room for 50 characters.
  std::size_t at = board.offset + 2 + 51;
  // The walk ends only once 1500 tiles are filled, so the board has to be one that was read
  // undamaged.
  for (int tiles = 0; tiles < 60 * 25; at += 3) {
    // Plain char may be signed, and a count above 127 would then turn negative.
    const auto count = static_cast<unsigned char>(bytes[at]);
    tiles += count == 0 ? 256 : count;
  }
  return at;
}

TEST(WorldReaderOnASharedWorld, ATableOfDamageMadeFromTown) {
  const std::filesystem::path path = SharedWorld("TOWN.ZZT");
  if (!std::filesystem::is_regular_file(path)) GTEST_SKIP() << "no " << path;
  const std::string good = melotar::testing::readFile(path);
  const World whole = ReadWorld(good);
  ASSERT_TRUE(whole.damage.empty());
  const int boards = static_cast<int>(whole.boards.size());
  // A board in the middle with an object that has a program.
  const StatusElement* programmed = nullptr;
  int inside = 0;
  // Leaves out three boards at either end, so there are boards on both sides of the damaged one to
  // check.
  for (int b = 3; b < boards - 3 && programmed == nullptr; ++b) {
    for (const StatusElement& stat : whole.boards[static_cast<std::size_t>(b)].statusElements) {
      if (stat.programLength > 0 && programmed == nullptr) {
        // Points into whole, which lives to the end of the test and is not changed.
        programmed = &stat;
        inside = b;
      }
    }
  }
  ASSERT_NE(programmed, nullptr);

  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    std::vector<int> damagedBoards;
    bool readsOn;  // every other board is read
  };
  const std::vector<Case> cases = {
      {"a program longer than its board",
       [&](std::string& b) {
         b[programmed->programOffset - 10] = '\x00';
         b[programmed->programOffset - 9] = '\x70';
       },
       {inside},
       true},
      {"board 2's last run overshooting the board, cut as the game cuts it",
       [&](std::string& b) { b[TilesEnd(b, whole.boards[2]) - 3] = '\xff'; },
       {},
       true},
      {"a header claiming three boards more than there are",
       [&](std::string& b) { b[2] = static_cast<char>(b[2] + 3); },
       {boards},
       true},
      {"a file cut inside board 10", [&](std::string& b) { b.resize(whole.boards[10].offset + 100); }, {10}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    // Each case damages its own copy, so the cases do not add up.
    c.damage(bytes);
    const World world = ReadWorld(ExactBytes(bytes).view());
    std::vector<int> damaged;
    for (const WorldDamage& d : world.damage) damaged.push_back(d.board);
    EXPECT_EQ(damaged, c.damagedBoards);
    for (const Board& board : whole.boards) {
      const bool hidden = std::find(damaged.begin(), damaged.end(), board.number) != damaged.end();
      // Only a cut file loses the boards after the damage. The damaged list is consulted only when
      // readsOn is false, so such a case must name at least one board.
      const bool beyond = !c.readsOn && board.number > c.damagedBoards.back();
      const auto read = std::find_if(world.boards.begin(), world.boards.end(),
                                     [&](const Board& b) { return b.number == board.number; });
      // The case with the false header names a board number one past the last, which hides none of
      // the real boards.
      EXPECT_EQ(read != world.boards.end(), !hidden && !beyond) << "board " << board.number;
      if (read == world.boards.end()) continue;
      EXPECT_EQ(read->title, board.title);
      EXPECT_EQ(read->statusElements.size(), board.statusElements.size());
      EXPECT_EQ(read->tileCount(), board.tileCount());
    }
  }
}

}  // namespace
