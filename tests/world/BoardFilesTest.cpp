// Boards as the editor exports them (.brd: a board with its size before it),
// and boards that read whole but are not to be trusted: their songs are then
// named by the world, and the board is said to be doubtful.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDirectory.h"
#include "support/WorldWriter.h"
#include "world/WorldFileNames.h"
#include "world/WorldMusic.h"
#include "world/WorldReader.h"

using namespace melotar;
using namespace melotar::world;
using melotar::testing::BoardSpec;
using melotar::testing::ObjectSpec;
using melotar::testing::WorldFormat;
using melotar::testing::WorldWriter;

namespace {

BoardSpec Hall() {
  BoardSpec hall{"Hall", {}, "", 0};
  hall.objects.push_back(ObjectSpec{10, 5, "@piano\r#play cdefgab\r", std::nullopt});
  return hall;
}

// The bytes of one board of a world, its size field first, as the editor
// exports it.
std::string BoardFileOf(const std::string& world, std::size_t boardAt) {
  const auto size = static_cast<std::size_t>(static_cast<unsigned char>(world[boardAt]) |
                                             (static_cast<unsigned char>(world[boardAt + 1]) << 8));
  return world.substr(boardAt, size + 2);
}

TEST(BoardFiles, ABoardOfEitherFormatReadsAsAWorldOfOneBoard) {
  EXPECT_TRUE(IsWorldFileName("ROOM.BRD"));
  for (const WorldFormat format : {WorldFormat::Zzt, WorldFormat::SuperZzt}) {
    SCOPED_TRACE(format == WorldFormat::Zzt ? "ZZT" : "Super ZZT");
    const WorldWriter writer(format);
    const std::string world = writer.write("HALL", {BoardSpec{"Title", {}, "", 0}, Hall()});
    const std::string board = BoardFileOf(world, writer.boardOffsets({BoardSpec{"Title", {}, "", 0}, Hall()})[1]);
    const World read = ReadWorld(board);
    EXPECT_TRUE(read.boardFile);
    EXPECT_EQ(read.kind, format == WorldFormat::Zzt ? WorldKind::Zzt : WorldKind::SuperZzt);
    EXPECT_TRUE(read.damage.empty());
    ASSERT_EQ(read.boards.size(), 1u);
    EXPECT_EQ(read.boards[0].title, "Hall");
    EXPECT_EQ(read.boards[0].unreadBytes, 0);
    ASSERT_EQ(read.boards[0].statusElements.size(), 2u);
    EXPECT_EQ(read.boards[0].programOf(read.boards[0].statusElements[1]), "@piano\r#play cdefgab\r");
    // Its songs are titled by the board and object, the collection by the file.
    const WorldTun tun = MakePlayerCollection(board, "ROOM", "", "");
    EXPECT_NE(tun.text.find("; $TITLE ROOM\r\n"), std::string::npos) << tun.text;
    EXPECT_NE(tun.text.find("; $SONG TITLE 1 Hall: piano\r\n"), std::string::npos) << tun.text;
  }
  // Bytes whose first two give another size are no board.
  EXPECT_THROW(ReadWorld(std::string("\x05\x00xyz", 5)), NotAWorld);
}

TEST(BoardFiles, ADoubtfulBoardIsReadButNamesNoSong) {
  const WorldWriter writer(WorldFormat::Zzt);
  const std::vector<BoardSpec> boards = {BoardSpec{"Title", {}, "", 0}, Hall()};
  const std::string good = writer.write("HALL", boards);
  const std::size_t hallAt = writer.boardOffsets(boards)[1];
  const std::size_t pianoAt = ReadWorld(good).boards[1].statusElements[1].programOffset;
  const std::size_t playerAt = pianoAt - 33 - 33;  // ZZT status elements are 33 bytes

  // The hall's size stated 600 bytes past its end, the bytes there.
  std::string padded = good + std::string(600, '\0');
  const auto size = static_cast<int>(good.size() - hallAt - 2 + 600);
  padded[hallAt] = static_cast<char>(size & 0xff);
  padded[hallAt + 1] = static_cast<char>(size >> 8);
  std::string playerOff = good;
  playerOff[playerAt] = '\0';  // column 0
  std::string playerPast = good;
  playerPast[playerAt + 1] = '\x1a';  // row 26 of 25

  struct Case {
    const char* what;
    std::string bytes;
    std::string reason;  // "" for a sound board
  };
  const std::vector<Case> cases = {
      {"sound", good, ""},
      {"ends far short of its size", padded, "doubtful: it ends 600 bytes short of its size"},
      {"its player in column 0", playerOff, "doubtful: its player stands off the board"},
      {"its player below the last row", playerPast, "doubtful: its player stands off the board"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const World world = ReadWorld(c.bytes);
    ASSERT_EQ(world.boards.size(), 2u);  // read all the same
    EXPECT_EQ(world.boards[1].doubtful, !c.reason.empty());
    const WorldTun tun = MakePlayerCollection(c.bytes, "FILE", "", "");
    if (c.reason.empty()) {
      EXPECT_TRUE(world.damage.empty());
      EXPECT_NE(tun.text.find("; $SONG TITLE 1 Hall: piano\r\n"), std::string::npos) << tun.text;
      continue;
    }
    ASSERT_EQ(world.damage.size(), 1u);
    EXPECT_EQ(world.damage[0].board, 1);
    EXPECT_EQ(world.damage[0].reason, c.reason);
    EXPECT_NE(tun.text.find("; $SONG TITLE 1 HALL\r\n"), std::string::npos) << tun.text;
    EXPECT_NE(DamageNote(tun).find(c.reason), std::string::npos) << DamageNote(tun);
  }
}

// The second board of TOWN.ZZT (its first room) exported alone plays the
// song the world plays there, under the same name.
TEST(BoardFilesOnSharedWorlds, TownsFirstRoomAsABoardFileNamesItsSongAsTheWorldDoes) {
  const std::filesystem::path town = std::filesystem::path(MELOTAR_SHARED_DIR) / "worlds" / "TOWN.ZZT";
  if (!std::filesystem::is_regular_file(town)) GTEST_SKIP() << "no TOWN.ZZT in " << town.parent_path();
  const std::string world = melotar::testing::readFile(town);
  const World read = ReadWorld(world);
  ASSERT_GE(read.boards.size(), 2u);
  const std::string room = BoardFileOf(world, read.boards[1].offset);
  const World board = ReadWorld(room);
  EXPECT_TRUE(board.boardFile);
  EXPECT_TRUE(board.damage.empty());
  ASSERT_EQ(board.boards.size(), 1u);
  EXPECT_EQ(board.boards[0].title, read.boards[1].title);
  const WorldTun tun = MakePlayerCollection(room, "ROOM", "", "");
  EXPECT_NE(tun.text.find("; $SONG TITLE 1 Room One: Town of ZZT\r\n"), std::string::npos) << tun.text;
  const WorldTun whole = MakePlayerCollection(world, "TOWN", "", "");
  EXPECT_NE(whole.text.find(" Room One: Town of ZZT\r\n"), std::string::npos);
}

}  // namespace
