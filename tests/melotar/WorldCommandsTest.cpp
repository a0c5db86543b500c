// The world-aware commands: `extract --titles` writes tunemine's bytes and
// then a title line per song, which jukebox and notedesk read as names.
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "TunemineRun.h"
#include "music/SongData.h"
#include "music/SongLibrary.h"
#include "platform/TextFile.h"
#include "support/WorldWriter.h"
#include "support/ZipWriter.h"

namespace melotar::testing {
namespace {

// The shared worlds may be absent on a given machine, so a test that reads from here first checks
// for the file or folder and skips itself when it isn't there.
std::filesystem::path SharedWorlds() { return std::filesystem::path(MELOTAR_SHARED_DIR) / "worlds"; }

// How many lines of `text` begin with `prefix`.
int CountLinesStarting(const std::string& text, const std::string& prefix) {
  // Each pass looks at one line start. compare() clamps its range to the text's end, so a last
  // line shorter than the prefix simply doesn't match, and a text ending in a newline puts `at` at
  // size(), which ends the loop without counting an empty extra line.
  int count = 0;
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    if (text.compare(at, prefix.size(), prefix) == 0) ++count;
    // On the last line without a newline find() gives npos, and the loop's npos + 1 would wrap to
    // 0 and count from the top again without end; leaving here prevents that.
    if (text.find('\n', at) == std::string::npos) break;
  }
  return count;
}

// Where tunemine's own output is the reference, a test asks this first and skips, since a missing
// program would otherwise show up as a failed RunTunemine.
bool TunemineBuilt() { return std::filesystem::exists(std::filesystem::path(MELOTAR_BIN_DIR) / "tunemine"); }

// A title board and a hall with a named piano and an unnamed drum, whose
// lines stand far enough apart to be two songs.
std::string HallWorld(WorldFormat format) {
  // The title board has no objects, so both songs come from board 1. The piano gets its name from
  // its "@" line and plays two lines; the drum begins with a "'" line, which gives no name, and
  // its empty lines before "#play" part it from the piano's music. The tests build on these
  // numbers: 2 boards, 2 songs, 3 lines, objects at (10,5) and (20,7). A change here must be
  // carried into their expected texts.
  BoardSpec title{"Title screen", {}, "", 0};
  BoardSpec hall{"Music Hall", {}, "", 0};
  hall.objects.push_back(ObjectSpec{10, 5, "@piano\r#play cdefgab\r#play gfedcba\r#end\r", std::nullopt});
  hall.objects.push_back(ObjectSpec{20, 7, "'drum\r\r\r\r\r#play tcdcdcdc\r", std::nullopt});
  return WorldWriter(format).write("HALL", {title, hall});
}

// What --titles adds for HallWorld: board title and object name for the piano, board title and
// position for the drum, which has no name. The line ends are CR LF because the string is compared
// as bytes with the end of a TUN file.
const std::string kHallTitleLines =
    "; $SONG TITLE 1 Music Hall: piano\r\n"
    "; $SONG TITLE 2 Music Hall (20,7)\r\n";

TEST(MelotarExtractTitles, TunemineBytesThenOneTitleLinePerSong) {
  if (!TunemineBuilt()) GTEST_SKIP() << "tunemine not built";
  // The two formats must give the same songs and titles. The differing case of the extensions also
  // shows that either is accepted, and the output is HALL.tun both times because it takes the stem
  // of the world's name.
  for (const auto& [format, file] : {std::pair{WorldFormat::Zzt, "HALL.ZZT"}, {WorldFormat::SuperZzt, "HALL.szt"}}) {
    SCOPED_TRACE(file);
    TempDirectory dir;
    const std::filesystem::path world = dir / file;
    writeFile(world, HallWorld(format));
    // The title given here has to equal the one extract chooses by itself, the stem of the file
    // name, since the whole files are compared. The empty last answer leaves the minimum length to
    // tunemine.
    ASSERT_TRUE(RunTunemine(world, dir / "tunemine.tun", "HALL", ""));
    std::filesystem::create_directory(dir / "out");
    const CliRun run = RunCli({"extract", "--exact", "--titles", "-d", (dir / "out").string(), world.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string titled = readFile(dir / "out" / "HALL.tun");
    // The sum fixes the order as well as the content: the title lines come after everything
    // tunemine writes, with nothing between or behind them. Only the date and time lines are left
    // out, as the two programs may run in different seconds.
    EXPECT_EQ(WithoutTimestamp(titled), WithoutTimestamp(readFile(dir / "tunemine.tun")) + kHallTitleLines);

    // jukebox shows the names; notedesk lists every song.
    SongLibrary library;
    // The titles are available once the headers have been read, although their lines stand at the
    // very end of the file. Song numbers start at 1.
    library.OpenLibrary(OpenCollectionFile((dir / "out" / "HALL.tun").string()));
    library.ReadHeaders();
    EXPECT_EQ(library.songTitle(1), "Music Hall: piano");
    EXPECT_EQ(library.songTitle(2), "Music Hall (20,7)");
    FileBytes collectionBytes((dir / "out" / "HALL.tun").string());
    const notedesk::LoadedCollection loaded = notedesk::ReadCollectionEntries(collectionBytes);
    // Exactly two entries: the title lines behind the collection must not turn into songs of their
    // own.
    ASSERT_EQ(loaded.entries.size(), 2u);
    EXPECT_EQ(loaded.entries[0].songNumber, 1);
    EXPECT_EQ(loaded.entries[1].songNumber, 2);
  }
}

// extract reads "#play" in any case, as the players do; --exact keeps
// tunemine's rule and its bytes.
TEST(MelotarExtractPlayRule, AnyCaseByDefaultAndTunemineBytesWithExact) {
  if (!TunemineBuilt()) GTEST_SKIP() << "tunemine not built";
  TempDirectory dir;
  // This is bare text without a world header, which extract scans all the same. The three
  // spellings of "#play" are set apart by five empty lines each, so that every line that is
  // recognised makes a song of its own: three by default, and only the lower-case middle one with
  // --exact.
  writeFile(dir / "MIXED.ZZT", "#PLAY cdefgab\r\r\r\r\r\r#play gfedcba\r\r\r\r\r\r#Play ccddeeff\r");
  ASSERT_TRUE(RunTunemine(dir / "MIXED.ZZT", dir / "tunemine.tun", "MIXED", ""));
  struct Case {
    std::vector<std::string> flags;
    int songs;
    bool tunemineBytes;
  };
  const Case cases[] = {
      {{}, 3, false},
      {{"--exact"}, 1, true},
  };
  for (const Case& c : cases) {
    // front() must not be called on an empty vector, hence the test for the default case, here and
    // for the folder name.
    SCOPED_TRACE(c.flags.empty() ? "default" : c.flags.front());
    const std::filesystem::path out = dir / (c.flags.empty() ? "default" : "exact");
    std::filesystem::create_directory(out);
    std::vector<std::string> args = {"extract", "-d", out.string(), (dir / "MIXED.ZZT").string()};
    // The flags go right behind the command word, before "-d"; for the default case the range is
    // empty and the arguments stay as they are.
    args.insert(args.begin() + 1, c.flags.begin(), c.flags.end());
    const CliRun run = RunCli(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string tun = readFile(out / "MIXED.tun");
    EXPECT_EQ(CountLinesStarting(tun, "; $SONG ENDS"), c.songs) << tun;
    // Both sides are booleans, so the default run is also required to differ from tunemine's file,
    // not merely allowed to.
    EXPECT_EQ(WithoutTimestamp(tun) == WithoutTimestamp(readFile(dir / "tunemine.tun")), c.tunemineBytes) << tun;
    // "cdefgab" belongs to the "#PLAY" line, so it is found as a line of its own by default and
    // must be absent with --exact.
    EXPECT_EQ(tun.find("\r\ncdefgab\r\n") != std::string::npos, !c.tunemineBytes) << tun;
  }
}

// The Super ZZT world whose editor writes "#PLAY": every command that reads
// it finds all of its songs, and --exact gives what tunemine writes.
TEST(MelotarExtractPlayRule, MonsterSztGivesItsSongsEverywhere) {
  const std::filesystem::path monster = SharedWorlds() / "MONSTER.SZT";
  if (!std::filesystem::is_regular_file(monster)) GTEST_SKIP() << "no " << monster;
  if (!TunemineBuilt()) GTEST_SKIP() << "tunemine not built";
  TempDirectory dir;
  const CliRun extract = RunCli({"extract", "-d", dir.path().string(), monster.string()});
  ASSERT_EQ(extract.exitCode, 0) << extract.err;
  EXPECT_NE(extract.out.find(": 53 songs, 123 lines"), std::string::npos) << extract.out;
  EXPECT_EQ(CountLinesStarting(readFile(dir / "MONSTER.tun"), "; $SONG ENDS"), 53);

  const CliRun info = RunCli({"info", monster.string()});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("  Songs:      53 (123 lines; "), std::string::npos) << info.out;

  // Without --split the songs all go into one MIDI file, so the count can only be read from the
  // summary.
  const CliRun render = RunCli({"render", monster.string(), "-o", (dir / "all.mid").string()});
  ASSERT_EQ(render.exitCode, 0) << render.err;
  EXPECT_NE(render.out.find(": 53 songs, "), std::string::npos) << render.out;
  // "{n}" gives each song a file name of its own; if two songs shared a name, fewer than 53 files
  // would be left to count. The folder "songs" isn't made beforehand, so render has to create it.
  const CliRun split =
      RunCli({"render", monster.string(), "--split", "-q", "-o", (dir / "songs" / "{n}.mid").string()});
  ASSERT_EQ(split.exitCode, 0) << split.err;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "songs"), {}), 53);

  // A separate folder keeps this run away from the MONSTER.tun that the default extract has
  // already written.
  std::filesystem::create_directory(dir / "exact");
  ASSERT_EQ(RunCli({"extract", "--exact", "-d", (dir / "exact").string(), monster.string()}).exitCode, 0);
  ASSERT_TRUE(RunTunemine(monster, dir / "tunemine.tun", "MONSTER", ""));
  EXPECT_EQ(WithoutTimestamp(readFile(dir / "exact" / "MONSTER.tun")),
            WithoutTimestamp(readFile(dir / "tunemine.tun")));
}

TEST(MelotarExtractTitles, SongsPastTheDamageOfACutWorldAreNamedByTheWorld) {
  TempDirectory dir;
  const std::string world = HallWorld(WorldFormat::Zzt);
  // Twenty bytes off the end reach into the last object's code, so board 1 is damaged while board
  // 0 stays whole.
  writeFile(dir / "CUT.ZZT", world.substr(0, world.size() - 20));
  const CliRun run = RunCli({"extract", "--titles", "-d", dir.path().string(), (dir / "CUT.ZZT").string()});
  // Damage is a warning here: the exit status stays 0, and the place is named on stderr.
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("CUT.ZZT: damaged at board 1, offset "), std::string::npos) << run.err;
  // The cut takes the drum's song; the piano's is still scanned.
  const std::string tun = readFile(dir / "CUT.tun");
  // Board 1 can't be relied on for names, so the piano's song gets the name in the world's header,
  // HALL, and not "Music Hall: piano" or the file's name, CUT. As the text must end this way
  // directly after "$EOF", there is exactly one title line.
  EXPECT_TRUE(tun.ends_with("; $EOF\r\n; $SONG TITLE 1 HALL\r\n")) << tun;
}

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
    const std::string name = std::filesystem::path(world).stem().string() + ".tun";
    const std::string plain = WithoutTimestamp(readFile(dir / "plain" / name));
    const std::string titled = WithoutTimestamp(readFile(dir / "titled" / name));
    // Comparing only the first plain.size() characters allows title lines behind the collection
    // but no change within it. A titled file shorter than the plain one fails too, as substr()
    // then returns less.
    ASSERT_EQ(titled.substr(0, plain.size()), plain);

    SongLibrary library;
    library.OpenLibrary(OpenCollectionFile((dir / "titled" / name).string()));
    library.ReadHeaders();
    library.IndexAndMeasureSongs();
    FileBytes file((dir / "titled" / name).string());
    const notedesk::LoadedCollection loaded = notedesk::ReadCollectionEntries(file);
    // notedesk's list stops at kMaxSongs while songCount() may go beyond it, so a large world is
    // expected to fill the list and no more.
    EXPECT_EQ(static_cast<int>(loaded.entries.size()), std::min(library.songCount(), SongLibrary::kMaxSongs));
    for (int song = 1; song <= library.songCount(); ++song) {
      EXPECT_FALSE(library.songTitle(song).empty()) << "song " << song;
      // Board titles and object names are joined into one title, and the result has to stay within
      // 48 bytes.
      EXPECT_LE(library.songTitle(song).size(), 48u);
    }
  }
}

TEST(MelotarInfoWorld, BoardsAndTheObjectsThatPlayMusic) {
  TempDirectory dir;
  // The odd case of the extension is deliberate: info must still take the file for a world. The
  // file's "hall" also differs from the header's "HALL", so the output shows which of the two the
  // World line uses.
  const std::filesystem::path world = dir / "hall.Zzt";
  writeFile(world, HallWorld(WorldFormat::Zzt));
  const CliRun run = RunCli({"info", world.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("  World:      HALL (ZZT, 2 boards)\n"), std::string::npos) << run.out;
  // The piano's two lines and the drum's one make 3. Both counts agree because HallWorld writes
  // "#play" in lower case throughout, which tunemine's rule accepts as well.
  EXPECT_NE(run.out.find("  Songs:      2 (3 lines; tunemine keeps 3 lines in 2 songs)\n"), std::string::npos)
      << run.out;
  // Boards are numbered from 0, so the hall with the music is board 1, the number that the object
  // rows repeat.
  EXPECT_NE(run.out.find("      0  Title screen\n      1  Music Hall\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("      1  (10,5)        2"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Music Hall: piano\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("      1  (20,7)        1"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Damaged"), std::string::npos);

  // Each object is one song here: its time is the song's time in the collection.
  std::filesystem::create_directory(dir / "out");
  ASSERT_EQ(RunCli({"extract", "-d", (dir / "out").string(), world.string()}).exitCode, 0);
  // The world and the collection extracted from it go into one JSON output, so their times can be
  // compared within a single run. The collection is called hall.tun after the file, not HALL.tun
  // after the world.
  const CliRun worldJson = RunCli({"info", "--json", world.string(), (dir / "out" / "hall.tun").string()});
  ASSERT_EQ(worldJson.exitCode, 0) << worldJson.err;
  const std::string& json = worldJson.out;
  EXPECT_NE(json.find("\"world\": \"ZZT\", \"name\": \"HALL\", \"declaredBoards\": 2, \"damage\": null"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"board\": 1, \"boardTitle\": \"Music Hall\", \"statusElement\": 1, \"x\": 10, \"y\": 5, "
                      "\"name\": \"piano\", \"playLines\": 2, \"playingSeconds\": "),
            std::string::npos)
      << json;
  // Returns the first five characters behind the next `key` at or after `from`, so times are
  // compared as printed text without parsing. "missing" is longer than five characters and can't
  // be taken for a value.
  const auto secondsAfter = [&](const std::string& key, std::size_t from) {
    const std::size_t at = json.find(key, from);
    return at == std::string::npos ? std::string("missing") : json.substr(at + key.size(), 5);
  };
  const std::size_t objects = json.find("\"objects\"");
  const std::size_t songs = json.find("\"songs\"");
  ASSERT_NE(objects, std::string::npos);
  ASSERT_NE(songs, std::string::npos);
  EXPECT_EQ(secondsAfter("\"playingSeconds\": ", objects), secondsAfter("\"playingSeconds\": ", songs));
}

TEST(MelotarInfoWorld, SuperZztWorldsSavedGamesAndDamage) {
  TempDirectory dir;
  writeFile(dir / "HALL.SZT", HallWorld(WorldFormat::SuperZzt));
  const std::string zzt = HallWorld(WorldFormat::Zzt);
  // The same bytes as an ordinary ZZT world under a saved game's extension; info has to describe
  // them as it would the world.
  writeFile(dir / "saved.sav", zzt);
  // The same cut as for extract: info also exits with 0, and counts only the board before the
  // damage, hence "1 board" in the singular.
  writeFile(dir / "cut.ZZT", zzt.substr(0, zzt.size() - 20));
  writeFile(dir / "text.zzt", "#play cdefgab\r\n");

  const CliRun super = RunCli({"info", (dir / "HALL.SZT").string(), (dir / "saved.sav").string()});
  ASSERT_EQ(super.exitCode, 0) << super.err;
  EXPECT_NE(super.out.find("HALL (Super ZZT, 2 boards)"), std::string::npos) << super.out;
  EXPECT_NE(super.out.find("HALL (ZZT, 2 boards)"), std::string::npos) << super.out;

  const CliRun cut = RunCli({"info", (dir / "cut.ZZT").string()});
  ASSERT_EQ(cut.exitCode, 0) << cut.err;
  EXPECT_NE(cut.out.find("HALL (ZZT, 1 board)"), std::string::npos) << cut.out;
  EXPECT_NE(cut.out.find("  Damaged:    board 1 at offset "), std::string::npos) << cut.out;

  const CliRun text = RunCli({"info", (dir / "text.zzt").string()});
  // extract scans bare text for "#play", but info has boards and objects to show and so refuses a
  // file without a world header.
  EXPECT_EQ(text.exitCode, 1);
  EXPECT_NE(text.err.find("text.zzt: not a ZZT or Super ZZT world"), std::string::npos) << text.err;
}

// --- archives ----------------------------------------------------------------

using Member = ZipMember;

// Two worlds (one in a folder) and a text file that is no world.
std::vector<Member> GameMembers() {
  // The text file contains a "#play" line on purpose: if members were chosen by content and not by
  // name, it would give a third TUN file. The second world lies in a folder to show what becomes
  // of the path.
  return {{"HALL.ZZT", HallWorld(WorldFormat::Zzt)},
          {"readme.txt", "#play cdefgab is no world\r\n"},
          {"super/Hall2.szt", HallWorld(WorldFormat::SuperZzt)}};
}

TEST(MelotarArchives, OneTunFilePerWorldInsideAsTunemineWritesItUnpacked) {
  if (!TunemineBuilt()) GTEST_SKIP() << "tunemine not built";
  TempDirectory dir;
  WriteZip(dir / "game.zip", GameMembers());
  std::filesystem::create_directory(dir / "out");
  std::filesystem::create_directory(dir / "titled");
  const CliRun run = RunCli({"extract", "--exact", "-d", (dir / "out").string(), (dir / "game.zip").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Two songs from each of the two worlds; the text file isn't counted among the worlds at all.
  EXPECT_NE(run.out.find("Extracted 2 of 2 worlds: 4 songs"), std::string::npos) << run.out;
  ASSERT_EQ(
      RunCli({"extract", "--exact", "--titles", "-d", (dir / "titled").string(), (dir / "game.zip").string()}).exitCode,
      0);

  // The member's folder is dropped from the output name: "super/Hall2.szt" becomes Hall2.tun
  // directly in the output folder.
  for (const auto& [member, tun] : {std::pair{"HALL.ZZT", "HALL.tun"}, {"super/Hall2.szt", "Hall2.tun"}}) {
    SCOPED_TRACE(member);
    const std::filesystem::path unpacked = dir / std::filesystem::path(member).filename();
    // `member` is a plain char pointer, so it is made a string first; == on the pointers would
    // compare addresses instead of the names.
    writeFile(unpacked, HallWorld(std::string(member) == "HALL.ZZT" ? WorldFormat::Zzt : WorldFormat::SuperZzt));
    // The collection's title follows the file name, so the second world is called "Hall2" here
    // although its header says HALL.
    ASSERT_TRUE(RunTunemine(unpacked, dir / "tunemine.tun", unpacked.stem().string(), ""));
    const std::string expected = WithoutTimestamp(readFile(dir / "tunemine.tun"));
    EXPECT_EQ(WithoutTimestamp(readFile(dir / "out" / tun)), expected);
    EXPECT_EQ(WithoutTimestamp(readFile(dir / "titled" / tun)), expected + kHallTitleLines);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "readme.tun"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 2);
}

// A world's TUN file aimed at a folder is refused by the one output check,
// with the same words whether the world comes from an archive or not, forced
// or not.
TEST(MelotarArchives, AnOutputNameHeldByAFolderIsADirectoryForEveryWorld) {
  TempDirectory dir;
  WriteZip(dir / "game.zip", {{"HALL.ZZT", HallWorld(WorldFormat::Zzt)}});
  writeFile(dir / "HALL.ZZT", HallWorld(WorldFormat::Zzt));
  // A folder now holds the very name the output needs, which no flag can overwrite.
  std::filesystem::create_directories(dir / "out" / "HALL.tun");
  for (const std::string input : {"game.zip", "HALL.ZZT"}) {
    for (const bool force : {false, true}) {
      SCOPED_TRACE(input + (force ? " --force" : ""));
      std::vector<std::string> args = {"extract", "-d", (dir / "out").string(), (dir / input).string()};
      if (force) args.push_back("--force");
      const CliRun run = RunCli(args);
      EXPECT_NE(run.exitCode, 0);
      EXPECT_NE(run.err.find("HALL.tun: is a directory"), std::string::npos) << run.err;
      // Advice to use --force would mislead, since forcing meets the same folder. The folder must
      // also survive both runs.
      EXPECT_EQ(run.err.find("use --force"), std::string::npos) << run.err;
      EXPECT_TRUE(std::filesystem::is_directory(dir / "out" / "HALL.tun"));
    }
  }
}

TEST(MelotarArchives, ADamagedMemberIsReportedAndTheOthersGoOn) {
  TempDirectory dir;
  const std::vector<Member> members = {{"ONE.ZZT", HallWorld(WorldFormat::Zzt)},
                                       {"TWO.ZZT", HallWorld(WorldFormat::Zzt)},
                                       {"THREE.ZZT", HallWorld(WorldFormat::Zzt)}};
  WriteZip(dir / "whole.zip", members);
  const std::string whole = readFile(dir / "whole.zip");
  // The deflated data of TWO.ZZT starts after its local header: 30 bytes,
  // the name, and the extra field whose length stands at header offset 28.
  const std::size_t header = whole.find("TWO.ZZT") - 30;
  const std::size_t extra = static_cast<unsigned char>(whole[header + 28]) |
                            static_cast<std::size_t>(static_cast<unsigned char>(whole[header + 29])) << 8;
  std::string damaged = whole;
  // The 7 is the length of "TWO.ZZT". Starting 10 bytes into the data, 40 bytes are changed, and
  // XOR with a value other than zero alters every one of them. The change has to stay inside this
  // member's data, so that the headers and the other two members remain readable.
  for (std::size_t i = 0; i < 40; ++i) damaged[header + 30 + 7 + extra + 10 + i] ^= 0x5a;
  writeFile(dir / "damaged.zip", damaged);
  const std::size_t threeAt = whole.find("THREE.ZZT") - 30;
  // The cut keeps THREE's local header, 30 bytes and a 9-byte name, and at most 21 bytes after it.
  // The central directory is gone too, so ONE and TWO have to be found through their local
  // headers.
  writeFile(dir / "cut.zip", whole.substr(0, threeAt + 60));
  writeFile(dir / "junk.zip", "no archive at all");

  struct Case {
    const char* archive;
    std::vector<std::string> written;
    std::string reported;
  };
  // A damaged member is reported as archive:member, while a cut or unreadable archive is reported
  // under its own name. The exit status is 1 in each case, even where the other worlds were
  // written.
  const std::vector<Case> cases = {
      {"damaged.zip", {"ONE.tun", "THREE.tun"}, "damaged.zip:TWO.ZZT: "},
      {"cut.zip", {"ONE.tun", "TWO.tun"}, "cut.zip"},
      {"junk.zip", {}, "junk.zip: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    const std::filesystem::path out = dir / (std::string(c.archive) + ".out");
    std::filesystem::create_directory(out);
    const CliRun run = RunCli({"extract", "-d", out.string(), (dir / c.archive).string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.reported), std::string::npos) << run.err;
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(out)) written.push_back(entry.path().filename());
    // A directory is listed in no fixed order, so both lists are sorted before they are compared.
    std::sort(written.begin(), written.end());
    std::vector<std::string> expected = c.written;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);

    const CliRun info = RunCli({"info", (dir / c.archive).string()});
    EXPECT_EQ(info.exitCode, 1);
    EXPECT_NE(info.err.find(c.reported), std::string::npos) << info.err;
    // Each world that info can describe opens with a line starting with its path, so there must be
    // as many as extract wrote: two, two and none.
    EXPECT_EQ(CountLinesStarting(info.out, dir.path().string()), static_cast<int>(c.written.size())) << info.out;
  }
}

TEST(MelotarWorldLimit, AWorldPastTheLimitIsConvertedAsItStreamsAndInfoSaysSo) {
  TempDirectory dir;
  const std::filesystem::path big = dir / "BIG.ZZT";
  // A world header named BIG, two songs, then a hole up to past the limit.
  std::string start = WorldWriter(WorldFormat::Zzt).write("BIG", {});
  start += "\r#play cdefgab\r\r\r\r\r\r#play gfedcba\r";
  writeFile(big, start);
  // One byte past 64 MB, that is 67108865 bytes. The added part reads as zeros, so the two songs
  // at the start remain the only ones.
  std::filesystem::resize_file(big, (64u << 20) + 1);
  const CliRun info = RunCli({"info", big.string()});
  EXPECT_EQ(info.exitCode, 1);
  // The whole of stderr is compared, so the refusal must be the only message.
  EXPECT_EQ(info.err, "melotar: " + big.string() + ": larger than 64 MB, not read\n");
  std::filesystem::create_directory(dir / "out");
  const CliRun run = RunCli({"extract", "--titles", "-d", (dir / "out").string(), big.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string tun = readFile(dir / "out" / "BIG.tun");
  // Without the world in memory there are no boards or objects to name the songs by, so both get
  // the name BIG.
  EXPECT_NE(tun.find("; $SONG TITLE 1 BIG\r\n; $SONG TITLE 2 BIG\r\n"), std::string::npos);
  EXPECT_NE(run.err.find("larger than 64 MB"), std::string::npos) << run.err;
}

TEST(MelotarArchives, AMemberNamedInUtf8IsRead) {
  TempDirectory dir;
  WriteZip(dir / "utf8.zip", {{"Caf\xc3\xa9/M\xc3\xbcsik.zzt", HallWorld(WorldFormat::Zzt)}}, true);
  const std::string zip = readFile(dir / "utf8.zip");
  // Bytes 6 and 7 of a local header hold the general flags, low byte first. Bit 11, 0x0800, marks
  // a UTF-8 name and therefore shows as 0x08 in byte 7.
  ASSERT_EQ(zip[7] & 0x08, 0x08) << "the name is flagged as UTF-8";
  std::filesystem::create_directory(dir / "out");
  const CliRun run = RunCli({"extract", "-d", (dir / "out").string(), (dir / "utf8.zip").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The UTF-8 bytes pass unchanged into the file name; only the folder and the extension are
  // replaced.
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "M\xc3\xbcsik.tun"));
  const CliRun info = RunCli({"info", (dir / "utf8.zip").string()});
  EXPECT_NE(info.out.find("utf8.zip:Caf\xc3\xa9/M\xc3\xbcsik.zzt"), std::string::npos) << info.out;
}

TEST(MelotarArchives, OutputNamesAreCleanAndTheFirstOneGivenWritesAName) {
  TempDirectory dir;
  // Two members differ only in folder and case of extension, so both want HALL.tun, as does the
  // plain HALL.ZZT beside the archive. The third name holds a leading dot and a newline, each of
  // which becomes "_" in the output: _sneaky_name.tun.
  WriteZip(dir / "game.zip", {{"HALL.ZZT", HallWorld(WorldFormat::Zzt)},
                              {"odd/.sneaky\nname.zzt", HallWorld(WorldFormat::Zzt)},
                              {"two/HALL.zzt", HallWorld(WorldFormat::Zzt)}});
  writeFile(dir / "HALL.ZZT", "#play abcabcabc\r");
  struct Case {
    std::vector<std::string> given;
    std::string writer;  // the one that writes HALL.tun
  };
  // The order of the arguments decides who writes HALL.tun. With the plain file first, both
  // members lose; with the archive first, its HALL.ZZT wins, and two/HALL.zzt and the plain file
  // lose. That is why two/HALL.zzt is reported in both cases.
  const Case cases[] = {{{"HALL.ZZT", "game.zip"}, "plain"}, {{"game.zip", "HALL.ZZT"}, "member"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given.front() + " first");
    const std::filesystem::path out = dir / ("out-" + c.writer);
    std::filesystem::create_directory(out);
    // With three threads the worlds may finish in any order, and the name must still go to the
    // first one given.
    std::vector<std::string> arguments = {"extract", "-j", "3", "-d", out.string()};
    for (const std::string& file : c.given) arguments.push_back((dir / file).string());
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.exitCode, 1);
    // Two of the three HALL worlds lose the name, each said once.
    EXPECT_EQ(CountLinesStarting(run.err, "melotar: "), 2) << run.err;
    EXPECT_NE(run.err.find("game.zip:two/HALL.zzt: another world of this run also writes"), std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("(3 threads)"), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::exists(out / "_sneaky_name.tun"));
    // The plain world's music tells which one wrote the name.
    const std::string hall = readFile(out / "HALL.tun");
    // Only the plain file plays "abcabcabc" and only the members play "cdefgab", so the two checks
    // together also rule out a file mixed from both.
    EXPECT_EQ(hall.find("abcabcabc") != std::string::npos, c.writer == "plain") << hall;
    EXPECT_EQ(hall.find("cdefgab") != std::string::npos, c.writer == "member") << hall;
  }
}

TEST(MelotarArchives, InfoJsonListsEveryMemberThatCannotBeRead) {
  TempDirectory dir;
  WriteZip(dir / "whole.zip", {{"ONE.ZZT", HallWorld(WorldFormat::Zzt)}, {"TWO.ZZT", HallWorld(WorldFormat::Zzt)}});
  std::string damaged = readFile(dir / "whole.zip");
  const std::size_t header = damaged.find("TWO.ZZT") - 30;
  // The changed bytes begin 40 bytes behind the name, so the member can still be listed by name
  // and fails only when its data is read.
  for (std::size_t i = 0; i < 40; ++i) damaged[header + 30 + 7 + 40 + i] ^= 0x5a;
  writeFile(dir / "damaged.zip", damaged);
  writeFile(dir / "one.ZZT", "x");
  const CliRun run = RunCli({"info", "--json", (dir / "damaged.zip").string(), (dir / "one.ZZT").string()});
  EXPECT_EQ(run.exitCode, 1);
  const std::string two = (dir / "damaged.zip").string() + ":TWO.ZZT";
  // An entry that can't be read keeps "file" and "kind" and carries "error" in place of the
  // world's details, so a reader of the JSON sees every input.
  EXPECT_NE(run.out.find("{\"file\": \"" + two + "\", \"kind\": \"archive member\", \"error\": \"" + two + ": "),
            std::string::npos)
      << run.out;
  const std::string one = (dir / "one.ZZT").string();
  EXPECT_NE(run.out.find("{\"file\": \"" + one + "\", \"kind\": \"world\", \"error\": \"" + one +
                         ": too short to be a world\"}"),
            std::string::npos)
      << run.out;
  // A message names its path once.
  EXPECT_NE(run.err.find("melotar: " + one + ": too short to be a world\n"), std::string::npos) << run.err;
  // The sound member of the same archive still gets its full entry, with "world" where the other
  // has "error".
  EXPECT_NE(run.out.find("\"file\": \"" + (dir / "damaged.zip").string() +
                         ":ONE.ZZT\", \"kind\": \"archive member\", \"world\""),
            std::string::npos);
}

}  // namespace
}  // namespace melotar::testing
