// The world-aware commands: `extract --titles` writes tunemine's bytes and
// then a title line per song, which jukebox and notedesk read as names.
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "TunemineRun.h"
#include "player/SongLibrary.h"
#include "studio/SongData.h"
#include "support/WorldWriter.h"

namespace melotar::testing {
namespace {

// The folder is compiled in through MELOTAR_SHARED_DIR and may be absent, so a test that reads it
// has to check for it and skip.
std::filesystem::path SharedWorlds() { return std::filesystem::path(MELOTAR_SHARED_DIR) / "worlds"; }

// Looks for the reference program under exactly this name in the build's binary folder. Without it
// there are no bytes to compare with.
bool TunemineBuilt() { return std::filesystem::exists(std::filesystem::path(MELOTAR_BIN_DIR) / "tunemine"); }

// A title board and a hall with a named piano and an unnamed drum, whose
// lines stand far enough apart to be two songs.
std::string HallWorld(WorldFormat format) {
  // The title board holds no objects, so both songs come from the hall. The piano's "@piano" line
  // gives it a name; the drum opens with a quote line instead and has to be told apart by its
  // place on the board.
  BoardSpec title{"Title screen", {}, "", 0};
  BoardSpec hall{"Music Hall", {}, "", 0};
  hall.objects.push_back(ObjectSpec{10, 5, "@piano\r#play cdefgab\r#play gfedcba\r#end\r", std::nullopt});
  hall.objects.push_back(ObjectSpec{20, 7, "'drum\r\r\r\r\r#play tcdcdcdc\r", std::nullopt});
  return WorldWriter(format).write("HALL", {title, hall});
}

// A named object gives "board: name" and an unnamed one gives "board (x,y)", here 20,7 from the
// drum's ObjectSpec. The text is compared byte for byte, CR LF line ends included.
const std::string kHallTitleLines =
    "; $SONG TITLE 1 Music Hall: piano\r\n"
    "; $SONG TITLE 2 Music Hall (20,7)\r\n";

TEST(MelotarExtractTitles, TunemineBytesThenOneTitleLinePerSong) {
  if (!TunemineBuilt()) GTEST_SKIP() << "tunemine not built";
  // Both world formats must give the same titles, and the extension's case must not reach the
  // output name: HALL.ZZT and HALL.szt both become HALL.tun.
  for (const auto& [format, file] : {std::pair{WorldFormat::Zzt, "HALL.ZZT"}, {WorldFormat::SuperZzt, "HALL.szt"}}) {
    SCOPED_TRACE(file);
    TempDirectory dir;
    const std::filesystem::path world = dir / file;
    writeFile(world, HallWorld(format));
    ASSERT_TRUE(RunTunemine(world, dir / "tunemine.tun", "HALL", ""));
    std::filesystem::create_directory(dir / "out");
    const CliRun run = RunCli({"extract", "--titles", "-d", (dir / "out").string(), world.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string titled = readFile(dir / "out" / "HALL.tun");
    // The two programs run at different moments, so the timestamp is taken out of both files
    // before comparing. What is left must be tunemine's output with the title lines directly after
    // it, nothing between and nothing behind.
    EXPECT_EQ(WithoutTimestamp(titled), WithoutTimestamp(readFile(dir / "tunemine.tun")) + kHallTitleLines);

    // jukebox shows the names; notedesk lists every song.
    SongLibrary library;
    library.OpenLibrary((dir / "out" / "HALL.tun").string());
    library.ReadHeaders();
    EXPECT_EQ(library.songTitle(1), "Music Hall: piano");
    EXPECT_EQ(library.songTitle(2), "Music Hall (20,7)");
    const studio::LoadedCollection loaded = studio::LoadCollection((dir / "out" / "HALL.tun").string());
    ASSERT_EQ(loaded.entries.size(), 2u);
    EXPECT_EQ(loaded.entries[0].songNumber, 1);
    EXPECT_EQ(loaded.entries[1].songNumber, 2);
  }
}

// Works on real worlds, where the titles cannot be written down beforehand. It checks what must
// hold for any of them: the plain output comes first unchanged, and each song has a title of 1 to
// 48 characters.
TEST(MelotarExtractTitles, EverySongOfTheSharedWorldsIsNamed) {
  if (!std::filesystem::is_directory(SharedWorlds())) GTEST_SKIP() << "no shared worlds at " << SharedWorlds();
  TempDirectory dir;
  std::filesystem::create_directory(dir / "plain");
  std::filesystem::create_directory(dir / "titled");
  const std::vector<std::string> worlds = {"TOWN.ZZT", "enigma.zzt", "XPUZZLE.ZZT"};
  for (const std::string& world : worlds) {
    SCOPED_TRACE(world);
    const std::string path = (SharedWorlds() / world).string();
    ASSERT_EQ(RunCli({"extract", "-d", (dir / "plain").string(), path}).exitCode, 0);
    ASSERT_EQ(RunCli({"extract", "--titles", "-d", (dir / "titled").string(), path}).exitCode, 0);
    // The output keeps the world's stem with its case, so enigma.zzt gives enigma.tun and TOWN.ZZT
    // gives TOWN.tun.
    const std::string name = std::filesystem::path(world).stem().string() + ".tun";
    const std::string plain = WithoutTimestamp(readFile(dir / "plain" / name));
    const std::string titled = WithoutTimestamp(readFile(dir / "titled" / name));
    // Compares just the first plain.size() characters, because the title lines follow them. A
    // titled file that came out shorter fails here too, since substr then returns less than plain.
    ASSERT_EQ(titled.substr(0, plain.size()), plain);

    SongLibrary library;
    library.OpenLibrary((dir / "titled" / name).string());
    library.ReadHeaders();
    library.IndexAndMeasureSongs();
    const studio::LoadedCollection loaded = studio::LoadCollection((dir / "titled" / name).string());
    // The library may count more songs than kMaxSongs, while the studio's list is expected to end
    // at that cap; hence the smaller of the two.
    EXPECT_EQ(static_cast<int>(loaded.entries.size()), std::min(library.songCount(), SongLibrary::kMaxSongs));
    for (int song = 1; song <= library.songCount(); ++song) {
      EXPECT_FALSE(library.songTitle(song).empty()) << "song " << song;
      EXPECT_LE(library.songTitle(song).size(), 48u);
    }
  }
}

}  // namespace
}  // namespace melotar::testing
