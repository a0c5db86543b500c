// The jukebox browser with worlds and ZIP archives beside the TUN files:
// listed and sorted with them, each row naming its kind, its songs and its
// size, a world without music or one that cannot be read kept from being
// opened, a ZIP opened as a tree of folders, and nothing but a TUN file
// deleted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "jukebox/BrowserEntries.h"
#include "support/WorldWriter.h"
#include "support/ZipWriter.h"
#include "terminal/Keys.h"
#include "world/WorldCollection.h"

namespace melotar {
namespace {

namespace fs = std::filesystem;
using testing::BoardSpec;
using testing::countRow;
using testing::infoRow;
using testing::kDir;
using testing::ObjectSpec;
using testing::padded;
using testing::WorldFormat;
using testing::WorldWriter;

// A world of `songs` songs, one object each, far enough apart to be songs of
// their own; with 0 a world whose objects play nothing.
std::string SongWorld(int songs, WorldFormat format = WorldFormat::Zzt) {
  BoardSpec board{"Town", {}, "", 0};
  for (int k = 0; k < songs; ++k) {
    board.objects.push_back(
        ObjectSpec{k + 2, 3, "@bard" + std::to_string(k) + "\r\r\r\r\r\r#play cdefgab\r", std::nullopt});
  }
  if (songs == 0) board.objects.push_back(ObjectSpec{2, 3, "@guard\r#end\r", std::nullopt});
  return WorldWriter(format).write("TOWN", {BoardSpec{"Title", {}, "", 0}, board});
}

// A ZIP whose one member's compressed data is damaged part way.
void WriteDamagedZip(const fs::path& path, const std::string& member) {
  std::string bytes;
  for (int k = 0; k < 4000; ++k) bytes += std::to_string(k * 7919 % 10007);
  testing::WriteZip(path, {{member, SongWorld(3) + bytes}});
  std::string zip = testing::readFile(path);
  const std::size_t data = zip.find(member) + member.size() + 200;
  for (std::size_t k = data; k < data + 40; ++k) zip[k] = static_cast<char>(zip[k] ^ 0x5a);
  testing::writeFile(path, zip);
}

class BrowserWorldsTest : public testing::BrowserTest {
 protected:
  void SetUp() override {
    testing::writeFile("b.tun", "; $SONG 1\r\ncdefgab\r\n");
    testing::writeFile("C.ZZT", SongWorld(2));
    testing::writeFile("d.Szt", SongWorld(1, WorldFormat::SuperZzt));
    testing::writeFile("E.sav", SongWorld(0));
    testing::writeFile("F.zzt", "x");
    testing::writeFile("notes.txt", "x");
    testing::WriteZip("a.Zip", {{"sub/ONE.ZZT", SongWorld(1)},
                                {"readme.txt", "no world"},
                                {"TWO.zzt", SongWorld(2)},
                                {"sub/deep/THREE.ZZT", SongWorld(3)},
                                {"Able.zzt", SongWorld(1)}});
  }
  std::string size(const char* name) { return std::to_string(fs::file_size(name)); }
  // The keys in order, an empty one standing for a moment without a key
  // (after Enter opens a folder, so that its listing shows).
  std::string run(const std::vector<std::string_view>& steps) {
    BrowserPlace place;
    return run(steps, place);
  }
  std::string run(const std::vector<std::string_view>& steps, BrowserPlace& place) {
    terminal.pushIdle();
    for (const std::string_view step : steps) {
      if (step.empty()) {
        terminal.pushIdle();
      } else {
        terminal.pushKey(step);
      }
    }
    return ChooseFile(screen, terminal, place);
  }
};

constexpr std::string_view kPause{};

TEST_F(BrowserWorldsTest, WorldsSavesAndZipsAreListedWithTheTunFiles) {
  int tunCount = -1;
  EXPECT_EQ(ListBrowserEntries(".", tunCount),
            (std::vector<std::string>{".." + kDir, "a.Zip", "b.tun", "C.ZZT", "d.Szt", "E.sav", "F.zzt"}));
  EXPECT_EQ(tunCount, 1);
  choose({keys::kEsc});
  EXPECT_EQ(countRow(shown()), padded("1 TUNs, 5 worlds/ZIPs", 46));
}

TEST_F(BrowserWorldsTest, EachRowNamesItsKindSongsAndSize) {
  struct Case {
    int downs;
    std::string row;
  };
  const std::vector<Case> cases = {
      {1, "a.Zip: ZIP archive, " + size("a.Zip") + " bytes."},
      {2, "b.tun: JUKEBOX file, 20 bytes."},
      {3, "C.ZZT: ZZT world, 2 songs, " + size("C.ZZT") + " bytes."},
      {4, "d.Szt: Super ZZT world, 1 song, " + size("d.Szt") + " bytes."},
      {5, "E.sav: saved game, no music, " + size("E.sav") + " bytes."},
      {6, "F.zzt: ZZT world, no music, 1 bytes."},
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

TEST_F(BrowserWorldsTest, AWorldWithoutMusicOrUnreadableStaysInTheBrowserAndSaysWhy) {
  WriteDamagedZip("broken.zip", "BIG.ZZT");
  testing::WriteZip("empty.zip", {{"readme.txt", "no world"}});
  struct Case {
    std::vector<std::string_view> keys;  // ending on the Enter that is refused
    std::string message;
  };
  const std::vector<Case> cases = {
      {{keys::kEnd, keys::kUp, keys::kUp, keys::kEnter, keys::kEsc}, "E.sav holds no music"},
      {{keys::kEnd, keys::kEnter, keys::kEsc}, "F.zzt holds no music"},
      {{keys::kDown, keys::kDown, keys::kDown, keys::kEnter, kPause, keys::kDown, keys::kEnter, keys::kEsc},
       "Can't read BIG.ZZT: "},
      {{keys::kEnd, keys::kUp, keys::kEnter, kPause, keys::kEsc}, ""},  // empty.zip, said at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(run(c.keys), "");
    if (c.message.empty()) {
      EXPECT_EQ(infoRow(shown()), padded("In empty.zip: " + std::string(world::kNoWorldInArchive), 50));
      EXPECT_EQ(countRow(shown()), padded("0 worlds in empty.zip", 46));
    } else {
      EXPECT_EQ(infoRow(shown()).substr(0, c.message.size()), c.message) << infoRow(shown());
    }
  }
}

TEST_F(BrowserWorldsTest, AZipIsATreeOfFoldersSortedAsADirectoryIs) {
  // Into the ZIP: its folder first, then its worlds sorted without case.
  run({keys::kDown, keys::kEnter, kPause, keys::kEsc});
  EXPECT_EQ(testing::textAt(shown(), 5, 8, 12), padded(".." + kDir, 12));
  EXPECT_EQ(testing::textAt(shown(), 6, 8, 12), padded("sub" + kDir, 12));
  EXPECT_EQ(testing::textAt(shown(), 7, 8, 12), padded("Able.zzt", 12));
  EXPECT_EQ(testing::textAt(shown(), 8, 8, 12), padded("TWO.zzt", 12));
  EXPECT_EQ(countRow(shown()), padded("4 worlds in a.Zip", 46));
  // A world two folders down; the name returned is the archive's and the member's.
  EXPECT_EQ(run({keys::kDown, keys::kEnter, kPause, keys::kDown, keys::kEnter, kPause, keys::kDown, keys::kEnter,
                 kPause, keys::kDown, keys::kEnter}),
            "a.Zip/sub/deep/THREE.ZZT");
  EXPECT_EQ(countRow(shown()), padded("1 world in a.Zip/sub/deep", 46));
  EXPECT_EQ(infoRow(shown()),
            padded("THREE.ZZT: ZZT world, 3 songs, " + std::to_string(SongWorld(3).size()) + " bytes.", 50));
  // ".." climbs a folder at a time, the folder left highlighted, then out of
  // the archive onto it; a world in the archive is never deleted.
  run({keys::kDown, keys::kEnter, kPause, keys::kDown, keys::kEnter, kPause, keys::kDown, keys::kEnter, kPause,
       keys::kEnter, kPause, keys::kEsc});
  EXPECT_EQ(testing::textAt(shown(), 6, 8, 12), padded("deep" + kDir, 12));
  EXPECT_EQ(shown().cell(6, 8).bg, 1);  // highlighted
  EXPECT_EQ(countRow(shown()), padded("2 worlds in a.Zip/sub", 46));
  EXPECT_EQ(run({keys::kDown, keys::kEnter, kPause, keys::kDown, keys::kDown, keys::kDelete, keys::kUp, keys::kUp,
                 keys::kEnter, kPause, keys::kDown, keys::kEnter}),
            "b.tun");
  EXPECT_TRUE(fs::exists("a.Zip"));
  // Started on the archive, the browser shows its top at once.
  terminal.pushIdle();
  terminal.pushKeys({keys::kDown, keys::kDown, keys::kEnter});
  EXPECT_EQ(ChooseFile(screen, terminal, "a.Zip"), "a.Zip/Able.zzt");
}

TEST_F(BrowserWorldsTest, AZipInsideAZipOpensLikeAFolderOneLevelDeep) {
  testing::WriteZip("deepest.zip", {{"NONE.ZZT", SongWorld(1)}});
  const std::string deepest = testing::readFile("deepest.zip");
  testing::WriteZip("inner.zip", {{"DEEP.ZZT", SongWorld(3)}, {"more/DEEPER.ZIP", deepest}});
  const std::string inner = testing::readFile("inner.zip");
  fs::remove("inner.zip");
  fs::remove("deepest.zip");
  testing::WriteZip("outer.zip", {{"set/INNER.ZIP", inner}, {"set/TOP.ZZT", SongWorld(2)}});
  // Into outer.zip (the last entry), into set.
  const std::vector<std::string_view> intoSet = {keys::kEnd, keys::kEnter, kPause, keys::kDown, keys::kEnter, kPause};
  std::vector<std::string_view> steps = intoSet;
  steps.insert(steps.end(), {keys::kDown, keys::kEsc});
  run(steps);
  EXPECT_EQ(testing::textAt(shown(), 6, 8, 12), padded("INNER.ZIP", 12));
  EXPECT_EQ(infoRow(shown()), padded("INNER.ZIP: ZIP archive, " + std::to_string(inner.size()) + " bytes.", 50));
  EXPECT_EQ(countRow(shown()), padded("1 world in outer.zip/set", 46));
  // Into INNER.ZIP: its worlds play, read from it in memory.
  steps = intoSet;
  steps.insert(steps.end(), {keys::kDown, keys::kEnter, kPause, keys::kDown, keys::kDown, keys::kEnter});
  BrowserPlace place;
  EXPECT_EQ(run(steps, place), "outer.zip/set/INNER.ZIP/DEEP.ZZT");
  EXPECT_EQ(countRow(shown()), padded("1 world in outer.zip/set/INNER.ZIP", 46));
  EXPECT_EQ(infoRow(shown()),
            padded("DEEP.ZZT: ZZT world, 3 songs, " + std::to_string(SongWorld(3).size()) + " bytes.", 50));
  ASSERT_TRUE(place.member.has_value());
  const std::string text = world::PlayerCollectionText(*place.member, "", "");
  EXPECT_NE(text.find("; $SONG 3\r\n"), std::string::npos) << text;
  // A ZIP two levels down says so; ".." climbs back to the outer folder, at INNER.ZIP.
  steps = intoSet;
  steps.insert(steps.end(), {keys::kDown, keys::kEnter, kPause, keys::kDown, keys::kEnter, kPause, keys::kDown,
                             keys::kEnter, keys::kEsc});
  run(steps);
  EXPECT_EQ(infoRow(shown()), padded("DEEPER.ZIP: ZIPs are opened one level deep", 50));
  steps = intoSet;
  steps.insert(steps.end(), {keys::kDown, keys::kEnter, kPause, keys::kEnter, kPause, keys::kEsc});
  run(steps);
  EXPECT_EQ(countRow(shown()), padded("1 world in outer.zip/set", 46));
  EXPECT_EQ(shown().cell(6, 8).bg, 1);  // INNER.ZIP highlighted
}

TEST_F(BrowserWorldsTest, ThePlaceOfAChoiceOpensTheBrowserThereAgain) {
  BrowserPlace place{"a.Zip", "sub/", "ONE.ZZT", "Something to say", {}, {}, {}};
  terminal.pushIdle(2);
  terminal.pushKeys({keys::kEnter});
  EXPECT_EQ(ChooseFile(screen, terminal, place), "a.Zip/sub/ONE.ZZT");
  EXPECT_EQ(infoRow(terminal.presented()), padded("Something to say", 50));
  EXPECT_EQ(place.archive, "a.Zip");
  EXPECT_EQ(place.folder, "sub/");
  EXPECT_EQ(place.selected, "ONE.ZZT");
}

// A member's name is a name inside its archive: an absolute one names no
// file on disk (a world of that path stands there, and is not what plays);
// it stands in folders of the archive like any other. Of two members of one
// name each is listed and plays its own bytes.
TEST_F(BrowserWorldsTest, AMemberPlaysItsOwnBytesWhateverItsName) {
  const auto world = [](const std::string& object) {
    testing::BoardSpec board{
        "Hall", {testing::ObjectSpec{5, 5, "@" + object + "\r#play cdefgab\r", std::nullopt}}, "", 0};
    return testing::WorldWriter(testing::WorldFormat::Zzt).write("W", {board});
  };
  const fs::path onDisk = fs::current_path() / "DISK.ZZT";
  testing::writeFile(onDisk, world("disk"));
  testing::WriteZip("odd.zip",
                    {{onDisk.string(), world("inside")}, {"SAME.ZZT", world("first")}, {"SAME.ZZT", world("second")}});
  // The absolute name's folders, each the only one of its folder, then the world.
  std::vector<std::string_view> toTheAbsoluteOne;
  for (auto part = std::next(onDisk.begin()); std::next(part) != onDisk.end(); ++part) {
    toTheAbsoluteOne.insert(toTheAbsoluteOne.end(), {keys::kDown, keys::kEnter, kPause});
  }
  toTheAbsoluteOne.insert(toTheAbsoluteOne.end(), {keys::kDown, keys::kEnter});
  struct Case {
    std::vector<std::string_view> keys;  // from ".." at the archive's top
    std::string object;
  };
  for (const Case& c : {Case{toTheAbsoluteOne, "inside"}, Case{{keys::kDown, keys::kDown, keys::kEnter}, "first"},
                        Case{{keys::kDown, keys::kDown, keys::kDown, keys::kEnter}, "second"}}) {
    SCOPED_TRACE(c.object);
    BrowserPlace place{"odd.zip", {}, {}, {}, {}, {}, {}};
    run(c.keys, place);
    ASSERT_TRUE(place.member.has_value());
    EXPECT_EQ(place.member->archive, "odd.zip");
    const std::string text = world::PlayerCollectionText(*place.member, "", "");
    EXPECT_NE(text.find("; $SONG TITLE 1 Hall: " + c.object + "\r\n"), std::string::npos) << text;
  }
  EXPECT_EQ(testing::readFile(onDisk), world("disk"));
}

TEST(BrowserCountRowTest, WorldsBesideTheTunFilesAreCountedInTheRightNumber) {
  EXPECT_EQ(TunCountText(3, 1), "3 TUNs, 1 world/ZIP");
  EXPECT_EQ(TunCountText(0, 2), "No TUNs, 2 worlds/ZIPs");
  EXPECT_EQ(TunCountText(1, 0), "1 TUNs");
}

TEST(ArchiveFolderTest, FoldersAndWorldsOfOneFolder) {
  std::vector<world::ArchiveMember> members;
  for (const char* name : {"b/x.zzt", "A.ZZT", "b/c/y.zzt", "a/z.zzt", "A.ZZT"}) members.push_back({name, 1, {}});
  const struct {
    std::string folder;
    std::vector<std::string> entries;
    std::int64_t worlds;
  } cases[] = {
      {"", {".." + kDir, "a" + kDir, "b" + kDir, "A.ZZT", "A.ZZT"}, 5},
      {"b/", {".." + kDir, "c" + kDir, "x.zzt"}, 2},
      {"b/c/", {".." + kDir, "y.zzt"}, 1},
      {"none/", {".." + kDir}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const ArchiveFolder folder = ListArchiveFolder(members, c.folder);
    EXPECT_EQ(folder.entries, c.entries);
    EXPECT_EQ(folder.worldsBelow, c.worlds);
  }
  // Two members of one name are both listed, each by its own member.
  const ArchiveFolder top = ListArchiveFolder(members, "");
  EXPECT_EQ(top.entries.back(), "A.ZZT");
  EXPECT_EQ(top.members[top.members.size() - 2], 1u);
  EXPECT_EQ(top.members.back(), 4u);
  // An absolute name and "." or ".." parts stand in the archive's folders.
  const std::vector<world::ArchiveMember> odd = {{"/abs/x.zzt", 1, 0}, {"./y.zzt", 1, 1}, {"../up/z.zzt", 1, 2}};
  EXPECT_EQ(ListArchiveFolder(odd, "").entries,
            (std::vector<std::string>{".." + kDir, "abs" + kDir, "up" + kDir, "y.zzt"}));
  EXPECT_EQ(ParentArchiveFolder("b/c/"), "b/");
  EXPECT_EQ(ParentArchiveFolder("b/"), "");
  EXPECT_EQ(ParentArchiveFolder(""), "");
}

}  // namespace
}  // namespace melotar
