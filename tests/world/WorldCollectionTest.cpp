// What the players make of a world, a world inside an archive and a whole
// archive: tunemine's rules with "#play" in any case, songs named by board
// and object, the world's name as the title; and the names a world gives
// title lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/WorldFile.h"
#include "support/TempDirectory.h"
#include "support/WorldWriter.h"
#include "support/ZipWriter.h"
#include "world/ArchiveWorlds.h"
#include "world/SongTitles.h"
#include "world/WorldCollection.h"
#include "world/WorldMusic.h"

using namespace melotar::world;
using melotar::testing::BoardSpec;
using melotar::testing::ObjectSpec;
using melotar::testing::readFile;
using melotar::testing::TempDirectory;
using melotar::testing::WorldFormat;
using melotar::testing::WorldWriter;
using melotar::testing::writeFile;
using melotar::testing::WriteZip;
using melotar::testing::ZipMember;

namespace {

// A hall whose organ plays as Super ZZT's editor writes it, "#PLAY", and a
// named bell far enough below to be a song of its own.
std::string HallWorld(const std::string& name) {
  BoardSpec title{"Title", {}, "", 0};
  BoardSpec hall{"Hall", {}, "", 0};
  hall.objects.push_back(ObjectSpec{10, 5, "@organ\r#PLAY cdefgab\r#Play gfedcba\r", std::nullopt});
  hall.objects.push_back(ObjectSpec{20, 7, "@bell\r\r\r\r\r\r#play tcdcdcdc\r", std::nullopt});
  return WorldWriter(WorldFormat::Zzt).write(name, {title, hall});
}

int CountOf(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(PlayerCollection, AnyCasePlayTitledSongsAndTheWorldsNameAsTitle) {
  const WorldTun tun = MakePlayerCollection(HallWorld("GREAT HALL"), "hall", "01-31-1999", "13:45:00");
  EXPECT_NE(tun.text.find("; $TITLE GREAT HALL\r\n"), std::string::npos) << tun.text;
  EXPECT_NE(tun.text.find("; $SONG 1\r\ncdefgab\r\ngfedcba\r\n; $SONG ENDS\r\n; $SONG 2\r\ntcdcdcdc\r\n"),
            std::string::npos)
      << tun.text;
  EXPECT_NE(tun.text.find("; $SONG TITLE 1 Hall: organ\r\n; $SONG TITLE 2 Hall: bell\r\n"), std::string::npos);
  // tunemine's exact rule keeps only the lower-case line.
  melotar::ExtractionSettings exact;
  exact.title = "hall";
  EXPECT_EQ(MakeWorldTun(HallWorld("GREAT HALL"), exact, false).result.musicLines, 1);
  // Without a name in its header the world is titled by its file.
  EXPECT_NE(MakePlayerCollection(HallWorld(""), "hall", "", "").text.find("; $TITLE hall\r\n"), std::string::npos);
}

TEST(TitleText, ControlBytesAndMarkersNeverReachATitleLineRaw) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"Bell\r\nTower", "Bell  Tower"},
      {"esc\x1b[2Jape", "esc [2Jape"},
      {"del\x7f", "del "},
      {"$TITLE Stolen", " TITLE Stolen"},
      {"a $SONG TITLE 3 b", "a  SONG TITLE 3 b"},
      {"$SONGS END", " SONGS END"},
      {"$$TITLE x", "$ TITLE x"},
      {"$Main menu", "$Main menu"},
      {"Caf\x82 \xb0\xb1\xb2", "Caf\x82 \xb0\xb1\xb2"},  // code page 437 letters and shades stay
  };
  for (const Case& c : cases) EXPECT_EQ(TitleText(c.name), c.shown) << c.name;
  // A song named by an object so named cannot become the collection title.
  BoardSpec hall{"Hall", {}, "", 0};
  hall.objects.push_back(ObjectSpec{3, 3, "@$TITLE Evil\x07\r#play cdefgab\r", std::nullopt});
  const WorldTun tun =
      MakePlayerCollection(WorldWriter(WorldFormat::Zzt).write("GOOD", {hall}), "good", "01-31-1999", "13:45:00");
  EXPECT_EQ(CountOf(tun.text, "$TITLE "), 1) << tun.text;
  EXPECT_NE(tun.text.find("; $SONG TITLE 1 Hall:  TITLE Evil \r\n"), std::string::npos) << tun.text;
}

TEST(PlayerCollectionText, WorldsFilesArchivePathsAndWholeArchives) {
  TempDirectory dir;
  writeFile(dir / "HALL.ZZT", HallWorld("HALL"));
  WriteZip(dir / "games.zip",
           {{"sub/ONE.ZZT", HallWorld("ONE")}, {"readme.txt", "no world"}, {"TWO.zzt", HallWorld("")}});
  struct Case {
    std::filesystem::path path;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases = {
      {dir / "HALL.ZZT", {"; $TITLE HALL\r\n", "; $SONG TITLE 2 Hall: bell\r\n"}},
      {dir / "games.zip" / "sub" / "ONE.ZZT", {"; $TITLE ONE\r\n", "; $SONG TITLE 1 Hall: organ\r\n"}},
      // The whole archive: every world's songs numbered on, named by world.
      {dir / "games.zip",
       {"; $TITLE games\r\n", "; $SONG 4\r\ntcdcdcdc\r\n", "; $SONG TITLE 1 ONE: Hall: organ\r\n",
        "; $SONG TITLE 4 TWO: Hall: bell\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const std::string text = PlayerCollectionText(c.path, "01-31-1999", "13:45:00", melotar::OpenWorldIfRegular);
    for (const std::string& found : c.found) EXPECT_NE(text.find(found), std::string::npos) << found << "\n" << text;
  }
  EXPECT_EQ(readFile(dir / "HALL.ZZT"), HallWorld("HALL"));
}

// A world in memory makes the collection its file makes, with no file.
TEST(PlayerCollectionText, AWorldInMemoryMakesTheCollectionOfItsFile) {
  TempDirectory dir;
  writeFile(dir / "HALL.ZZT", HallWorld("HALL"));
  const std::string fromFile =
      PlayerCollectionText(dir / "HALL.ZZT", "01-31-1999", "13:45:00", melotar::OpenWorldIfRegular);
  EXPECT_EQ(PlayerCollectionFromBytes(HallWorld("HALL"), "HALL", "01-31-1999", "13:45:00"), fromFile);
  // Without a name of its own the world is titled by the name it came with.
  EXPECT_NE(PlayerCollectionFromBytes(HallWorld(""), "page", "", "").find("; $TITLE page\r\n"), std::string::npos);
  try {
    PlayerCollectionFromBytes("", "page", "", "");
    ADD_FAILURE() << "played";
  } catch (const WorldNotPlayable& error) {
    EXPECT_EQ(std::string(error.what()), "it is empty");
  }
}

TEST(PlayerCollectionText, WhatCannotBePlayedSaysWhy) {
  TempDirectory dir;
  WriteZip(dir / "games.zip", {{"ONE.ZZT", HallWorld("ONE")}});
  writeFile(dir / "empty.zzt", "");
  ::mkfifo((dir / "pipe.zzt").c_str(), 0600);
  ::mkfifo((dir / "pipe.zip").c_str(), 0600);
  writeFile(dir / "BIG.ZZT", HallWorld("BIG"));
  std::filesystem::resize_file(dir / "BIG.ZZT", kMaxWorldBytes + 1);
  struct Case {
    std::filesystem::path path;
    std::string why;
  };
  const std::vector<Case> cases = {
      {dir / "BIG.ZZT", "larger than 64 MB, not read"},
      {dir / "pipe.zzt", "not a regular file"},
      {dir / "pipe.zip", "not a regular file"},  // and no read waits on the FIFO
      {dir / "empty.zzt", "it is empty"},
      {dir / "games.zip" / "NONE.ZZT", "no world NONE.ZZT in it"},
  };
  std::vector<std::string> problems;
  EXPECT_TRUE(ListArchiveWorlds((dir / "pipe.zip").string(), &problems).empty());
  EXPECT_EQ(problems, std::vector<std::string>{"not a regular file"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    try {
      PlayerCollectionText(c.path, "", "", melotar::OpenWorldIfRegular);
      ADD_FAILURE() << "played";
    } catch (const WorldNotPlayable& error) {
      EXPECT_EQ(std::string(error.what()), c.why);
    }
  }
}

TEST(Archives, NamesStoredAsUtf8AreReadAndACutArchiveIsReadUpToItsCut) {
  TempDirectory dir;
  WriteZip(dir / "utf8.zip", {{"Caf\xc3\xa9.zzt", HallWorld("CAFE")}, {"n\xc3\xbc/Two.zzt", HallWorld("TWO")}}, true);
  const std::string zip = readFile(dir / "utf8.zip");
  ASSERT_EQ(zip[7] & 0x08, 0x08) << "the name is flagged as UTF-8";
  std::vector<std::string> problems;
  const std::vector<ArchiveMember> members = ListArchiveWorlds((dir / "utf8.zip").string(), &problems);
  EXPECT_TRUE(problems.empty());
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].name, "Caf\xc3\xa9.zzt");
  EXPECT_EQ(members[1].name, "n\xc3\xbc/Two.zzt");
  EXPECT_EQ(members[1].place, 1u);
  EXPECT_EQ(ReadArchiveWorld((dir / "utf8.zip").string(), members[1]), HallWorld("TWO"));
  // Cut inside its second member, the archive has no directory; it is still
  // read as a stream up to the cut, and the cut is reported.
  const std::size_t secondAt = zip.find("n\xc3\xbc/Two.zzt") - 30;
  writeFile(dir / "cut.zip", zip.substr(0, secondAt + 50));
  problems.clear();
  const std::vector<ArchiveMember> cut = ListArchiveWorlds((dir / "cut.zip").string(), &problems);
  ASSERT_GE(cut.size(), 1u);
  EXPECT_EQ(cut[0].name, "Caf\xc3\xa9.zzt");
  EXPECT_EQ(ReadArchiveWorld((dir / "cut.zip").string(), "Caf\xc3\xa9.zzt"), HallWorld("CAFE"));
  EXPECT_FALSE(problems.empty());
}

// A caller that must answer signals is called back while an archive or a
// world is read: at the first member, or the scan's first line, at least,
// whichever way it is opened.
TEST(Archives, TheHeartbeatIsCalledWhileAnArchiveIsRead) {
  TempDirectory dir;
  WriteZip(dir / "games.zip", {{"ONE.ZZT", HallWorld("ONE")}, {"TWO.ZZT", HallWorld("TWO")}});
  int beats = 0;
  ArchiveVisitor visitor;
  visitor.heartbeat = [&] { ++beats; };
  visitor.world = [](const ArchiveMember&, std::string_view) {};
  visitor.problem = [](const std::string&, const std::string&) {};
  EXPECT_EQ(ReadArchiveWorlds((dir / "games.zip").string(), visitor), 2);
  EXPECT_GE(beats, 1);
  beats = 0;
  PlayerCollectionText(dir / "games.zip", "", "", nullptr, nullptr, [&] { ++beats; });
  EXPECT_GE(beats, 1);
  beats = 0;
  EXPECT_EQ(ReadArchiveWorld((dir / "games.zip").string(), "TWO.ZZT", [&] { ++beats; }), HallWorld("TWO"));
  EXPECT_GE(beats, 1);
  writeFile(dir / "HALL.ZZT", HallWorld("HALL"));
  beats = 0;
  PlayerCollectionText(dir / "HALL.ZZT", "", "", melotar::OpenWorldIfRegular, nullptr, [&] { ++beats; });
  EXPECT_GE(beats, 1);
}

// --- the shared worlds ------------------------------------------------------

std::filesystem::path SharedWorlds() { return std::filesystem::path(MELOTAR_SHARED_DIR) / "worlds"; }

TEST(PlayerCollectionOnSharedWorlds, SuperZztsUpperCasePlayAndTheDamagedWorldsSongs) {
  const std::filesystem::path monster = SharedWorlds() / "MONSTER.SZT";
  const std::filesystem::path boofx = SharedWorlds() / "BOOFX-D2.ZZT";
  if (!std::filesystem::is_regular_file(monster) || !std::filesystem::is_regular_file(boofx))
    GTEST_SKIP() << "no MONSTER.SZT or BOOFX-D2.ZZT in " << SharedWorlds();
  const std::string monsterBytes = readFile(monster);
  const WorldTun zoo = MakePlayerCollection(monsterBytes, "MONSTER", "", "");
  EXPECT_EQ(zoo.result.songsFound, 53);
  EXPECT_EQ(zoo.result.musicLines, 123);
  EXPECT_NE(zoo.text.find("; $TITLE MONSTER\r\n"), std::string::npos);
  EXPECT_NE(zoo.text.find("; $SONG TITLE 1 Level 1: MONEY\r\n"), std::string::npos);
  melotar::ExtractionSettings exact;
  exact.title = "MONSTER";
  EXPECT_EQ(MakeWorldTun(monsterBytes, exact, false).result.songsFound, 1);

  const WorldTun damaged = MakePlayerCollection(readFile(boofx), "BOOFX-D2", "", "");
  EXPECT_EQ(damaged.damage.size(), 2u);
  EXPECT_EQ(damaged.result.songsFound, 19);
  // Songs far past the first damaged board are named by their boards.
  EXPECT_NE(damaged.text.find("; $SONG TITLE 4 !;Havok 1st-battle: Kyle\r\n"), std::string::npos);
  EXPECT_NE(damaged.text.find("; $SONG TITLE 19 !;Havok Battle: battle\r\n"), std::string::npos);
  for (int song = 1; song <= 19; ++song) {
    EXPECT_EQ(damaged.text.find("; $SONG TITLE " + std::to_string(song) + " BOOFX-D2\r\n"), std::string::npos)
        << "song " << song << " falls back to the world's name";
  }
}

}  // namespace
