// melotar info tells what each file is: a collection, a world, a member of
// an archive or a board, and refuses a file that is none of them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "CliTestSupport.h"
#include "support/WorldWriter.h"
#include "support/ZipWriter.h"

namespace melotar::testing {
namespace {

std::string HallWorld(const WorldWriter& writer, const std::vector<BoardSpec>& boards) {
  return writer.write("HALL", boards);
}

TEST(MelotarInfoKinds, EachFileSaysWhatItIsInJson) {
  TempDirectory dir;
  const std::string tun = dir.write("songs.tun", TunText({"; Melotar File v1.0", "; $SONG 1", "cde"})).string();
  const WorldWriter writer(WorldFormat::Zzt);
  BoardSpec hall{"Hall", {}, "", 0};
  hall.objects.push_back(ObjectSpec{10, 5, "@piano\r#play cdefgab\r", std::nullopt});
  const std::vector<BoardSpec> boards = {BoardSpec{"Title", {}, "", 0}, hall};
  const std::string worldBytes = HallWorld(writer, boards);
  const std::string world = dir.write("HALL.ZZT", worldBytes).string();
  const std::size_t at = writer.boardOffsets(boards)[1];
  const auto size = static_cast<std::size_t>(static_cast<unsigned char>(worldBytes[at]) |
                                             (static_cast<unsigned char>(worldBytes[at + 1]) << 8));
  const std::string board = dir.write("ROOM.BRD", worldBytes.substr(at, size + 2)).string();
  const std::string zip = (dir / "game.zip").string();
  WriteZip(zip, {{"HALL.ZZT", worldBytes}});

  const CliRun run = RunCli({"info", "--json", tun, world, board, zip});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> kinds;
  for (std::size_t found = run.out.find("\"kind\": \""); found != std::string::npos;
       found = run.out.find("\"kind\": \"", found + 1)) {
    const std::size_t start = found + 9;
    kinds.push_back(run.out.substr(start, run.out.find('"', start) - start));
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"collection", "world", "board", "archive member"})) << run.out;
}

TEST(MelotarInfoKinds, AFileWithoutAnyTunLineIsNoCollection) {
  TempDirectory dir;
  struct Case {
    std::string bytes;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {std::string("\x7f"
                   "ELF\x02\x01\x01garbage bytes\r\n\x01\x02 no markers at all",
                   30),
       1, ": not a TUN collection"},
      {"just some text\r\nand more\r\n", 1, ": not a TUN collection"},
      // The identification line alone is a collection without songs.
      {TunText({"; Melotar File v1.0"}), 0, ""},
      {TunText({"; $TITLE Nothing yet"}), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string file = dir.write("x.tun", c.bytes).string();
    const CliRun run = RunCli({"info", file});
    EXPECT_EQ(run.exitCode, c.status) << run.err;
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.err, "melotar: " + file + c.err + " (no \"; $\" marker line in it)\n");
      EXPECT_EQ(run.out, "");
    }
    const CliRun json = RunCli({"info", "--json", file});
    EXPECT_EQ(json.exitCode, c.status);
    EXPECT_NE(json.out.find("\"kind\": \"collection\""), std::string::npos) << json.out;
  }
}

// A cut archive fails the member it ends in and then its next header: info
// and extract tell that damage once, by the member.
TEST(MelotarInfoKinds, ACutArchiveIsOneDamageLine) {
  TempDirectory dir;
  BoardSpec hall{"Hall", {}, "", 0};
  hall.objects.push_back(ObjectSpec{10, 5, "@piano\r#play cdefgab\r", std::nullopt});
  const std::string world = WorldWriter(WorldFormat::Zzt).write("HALL", {BoardSpec{"Title", {}, "", 0}, hall});
  const auto whole = dir / "whole.zip";
  WriteZip(whole, {{"ONE.ZZT", world}, {"TWO.ZZT", world}});
  std::ifstream in(whole, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Cut in the middle of the second member's data.
  const std::size_t second = bytes.find("TWO.ZZT");
  ASSERT_NE(second, std::string::npos);
  const std::string cut = dir.write("cut.zip", bytes.substr(0, second + 7 + 30)).string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"info", cut}, {"extract", "-q", "-d", dir.path().string(), cut}}) {
    SCOPED_TRACE(args[0]);
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(CountLines(run.err), 1) << run.err;
    EXPECT_EQ(run.err.rfind("melotar: " + cut + ":TWO.ZZT: ", 0), 0u) << run.err;
  }
}

// Every key the JSON of a collection, a world with damage and lines outside
// programs, and a failed file can hold is named in the manual page.
TEST(MelotarInfoKinds, EveryJsonKeyIsInTheManualPage) {
  std::ifstream page(std::filesystem::path(MELOTAR_SOURCE_DIR) / "man" / "melotar.1");
  ASSERT_TRUE(page.good());
  const std::string manual((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  TempDirectory dir;
  // A title past what is kept gives titleBytes.
  const std::string tun =
      dir.write("songs.tun",
                TunText({"; Melotar File v1.0", "; $TITLE " + std::string(100000, 'T'), "; $SONG 2", "cde"}))
          .string();
  BoardSpec hall{"Hall", {}, "", 0};
  hall.objects.push_back(ObjectSpec{10, 5, "@piano\r#play cdefgab\r", std::nullopt});
  std::string world = WorldWriter(WorldFormat::Zzt).write("HALL", {BoardSpec{"Title", {}, "", 0}, hall});
  world.resize(world.size() - 40);  // the last board cut short
  world += "\r#play cdefgab\r";     // a line outside every program
  const std::string zzt = dir.write("HALL.ZZT", world).string();
  const CliRun run = RunCli({"info", "--json", tun, zzt, (dir / "missing.tun").string()});
  std::set<std::string> keys;
  for (std::size_t at = run.out.find("\": "); at != std::string::npos; at = run.out.find("\": ", at + 1)) {
    const std::size_t start = run.out.rfind('"', at - 1) + 1;
    keys.insert(run.out.substr(start, at - start));
  }
  for (const char* expected : {"titleBytes", "error", "damagedBoards", "linesOutsidePrograms", "tunemineSongCount"})
    EXPECT_TRUE(keys.count(expected)) << expected << " not in " << run.out;
  for (const std::string& key : keys) {
    EXPECT_TRUE(std::regex_search(manual, std::regex("(^|[\\s(])" + key + "([\\s,)]|$)")))
        << key << " is not in melotar.1";
  }
}

}  // namespace
}  // namespace melotar::testing
