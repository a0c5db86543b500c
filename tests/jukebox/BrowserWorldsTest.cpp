// The jukebox browser with worlds and ZIP archives beside the TUN files:
// listed and sorted with them, each row naming its kind and size, a ZIP
// opened like a folder of its worlds, and nothing but a TUN file deleted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "support/WorldWriter.h"
#include "support/ZipWriter.h"
#include "terminal/Keys.h"
#include "world/WorldCollection.h"

namespace melotar {
namespace {

namespace fs = std::filesystem;
using testing::countRow;
using testing::infoRow;
using testing::kDir;
using testing::padded;

class BrowserWorldsTest : public testing::BrowserTest {
 protected:
  void SetUp() override {
    testing::writeFile("b.tun", "; $SONG 1\r\ncdefgab\r\n");
    testing::writeFile("C.ZZT", std::string(300, 'w'));
    testing::writeFile("d.Szt", "x");
    testing::writeFile("E.sav", "x");
    testing::writeFile("notes.txt", "x");
    testing::WriteZip("a.Zip", {{"sub/ONE.ZZT", "one"}, {"readme.txt", "no world"}, {"TWO.zzt", "two"}});
  }
};

TEST_F(BrowserWorldsTest, WorldsSavesAndZipsAreListedWithTheTunFiles) {
  int tunCount = -1;
  EXPECT_EQ(ListBrowserEntries(".", tunCount),
            (std::vector<std::string>{".." + kDir, "a.Zip", "b.tun", "C.ZZT", "d.Szt", "E.sav"}));
  EXPECT_EQ(tunCount, 1);
  choose({keys::kEsc});
  EXPECT_EQ(countRow(shown()), padded("1 TUNs, 4 worlds/ZIPs", 46));
}

TEST_F(BrowserWorldsTest, EachRowNamesItsKindAndSize) {
  struct Case {
    int downs;
    std::string row;
  };
  const std::vector<Case> cases = {
      {1, "a.Zip: ZIP archive, " + std::to_string(fs::file_size("a.Zip")) + " bytes."},
      {2, "b.tun: JUKEBOX file, 20 bytes."},
      {3, "C.ZZT: ZZT world, 300 bytes."},
      {4, "d.Szt: Super ZZT world, 1 bytes."},
      {5, "E.sav: saved game, 1 bytes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    terminal.pushIdle();
    for (int i = 0; i < c.downs; ++i) terminal.pushKey(keys::kDown);
    terminal.pushKey(keys::kEsc);
    ChooseFile(screen, terminal);
    EXPECT_EQ(infoRow(shown()), padded(c.row, 50));
  }
}

TEST_F(BrowserWorldsTest, DeleteTakesOnlyTunFiles) {
  for (const char* name : {"a.Zip", "C.ZZT", "d.Szt", "E.sav"}) {
    SCOPED_TRACE(name);
    int downs = 0;
    const std::vector<std::string> order = {"a.Zip", "b.tun", "C.ZZT", "d.Szt", "E.sav"};
    while (order[static_cast<std::size_t>(downs)] != name) ++downs;
    terminal.pushIdle();
    for (int i = 0; i <= downs; ++i) terminal.pushKey(keys::kDown);
    terminal.pushKeys({keys::kDelete, "y", keys::kEsc});
    ChooseFile(screen, terminal);
    EXPECT_TRUE(fs::exists(name));
    EXPECT_EQ(infoRow(shown()), padded(std::string("Only TUN files are deleted here, not ") + name, 50));
  }
}

TEST_F(BrowserWorldsTest, AZipOpensLikeAFolderOfItsWorlds) {
  // Into the ZIP, past its first world, and Enter on the second.
  EXPECT_EQ(choose({keys::kDown, keys::kEnter, keys::kDown, keys::kDown, keys::kEnter}), "a.Zip/TWO.zzt");
  EXPECT_EQ(countRow(shown()), padded("2 worlds in a.Zip", 46));
  EXPECT_EQ(infoRow(shown()), padded("TWO.zzt: ZZT world, 3 bytes.", 50));
  // ".." leads back to the folder; a world in the archive is never deleted.
  EXPECT_EQ(choose({keys::kDown, keys::kEnter, keys::kDown, keys::kDelete, keys::kUp, keys::kEnter, keys::kDown,
                    keys::kDown, keys::kEnter}),
            "b.tun");
  EXPECT_TRUE(fs::exists("a.Zip"));
  // Started on the archive, the browser shows its worlds at once.
  terminal.pushIdle();
  terminal.pushKeys({keys::kDown, keys::kEnter});
  EXPECT_EQ(ChooseFile(screen, terminal, "a.Zip"), "a.Zip/sub/ONE.ZZT");
}

// A member's name is a name inside its archive: an absolute one names no
// file on disk (a world of that path stands there, and is not what plays),
// and of two members of one name each plays its own bytes.
TEST_F(BrowserWorldsTest, AMemberPlaysItsOwnBytesWhateverItsName) {
  const auto world = [](const std::string& object) {
    testing::BoardSpec board{
        "Hall", {testing::ObjectSpec{5, 5, "@" + object + "\r#play cdefgab\r", std::nullopt}}, "", 0};
    return testing::WorldWriter(testing::WorldFormat::Zzt).write("W", {board});
  };
  const std::string onDisk = (fs::current_path() / "DISK.ZZT").string();
  testing::writeFile(onDisk, world("disk"));
  testing::WriteZip("odd.zip",
                    {{onDisk, world("inside")}, {"SAME.ZZT", world("first")}, {"SAME.ZZT", world("second")}});
  struct Case {
    int downs;  // from ".." in the archive
    std::string object;
  };
  for (const Case& c : {Case{1, "inside"}, Case{2, "first"}, Case{3, "second"}}) {
    SCOPED_TRACE(c.object);
    terminal.pushIdle();
    for (int i = 0; i < c.downs; ++i) terminal.pushKey(keys::kDown);
    terminal.pushKey(keys::kEnter);
    std::optional<world::ArchivePath> member;
    ChooseFile(screen, terminal, "odd.zip", member);
    ASSERT_TRUE(member.has_value());
    EXPECT_EQ(member->archive, "odd.zip");
    const std::string text = world::PlayerCollectionText(*member, "", "");
    EXPECT_NE(text.find("; $SONG TITLE 1 Hall: " + c.object + "\r\n"), std::string::npos) << text;
  }
  // Both members of one name are listed, and the world on disk is untouched.
  EXPECT_EQ(countRow(shown()), padded("3 worlds in odd.zip", 46));
  EXPECT_EQ(testing::readFile(onDisk), world("disk"));
}

}  // namespace
}  // namespace melotar
