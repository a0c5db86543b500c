// The jukebox browser with worlds and ZIP archives beside the TUN files:
// listed and sorted with them, each row naming its kind and size, a ZIP
// opened like a folder of its worlds, and nothing but a TUN file deleted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "support/ZipWriter.h"
#include "terminal/Keys.h"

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

}  // namespace
}  // namespace melotar
