// `melotar join`: songs copied from TUN files, worlds and archives into one
// ordinary collection that plays without them, titled as the players title
// them; what cannot be joined is refused before anything is written.
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "music/SongLibrary.h"
#include "platform/TextFile.h"
#include "support/WorldWriter.h"
#include "support/ZipWriter.h"

namespace melotar::testing {
namespace {

// Builds a world of two boards where only the second has objects, so a join finds exactly two
// songs in it, both on Music Hall. The name passed in leads each expected title, as in "First:
// Music Hall: piano".
std::string HallWorld(const std::string& name) {
  BoardSpec hall{"Music Hall", {}, "", 0};
  // The @piano line supplies the last part of the title. Both #play lines, whatever their case,
  // end up in one song: "cdefgab|gfedcba".
  hall.objects.push_back(ObjectSpec{10, 5, "@piano\r#play cdefgab\r#PLAY gfedcba\r#end\r", std::nullopt});
  // With no @ line the object has no name, so its title falls back on the position: "Music Hall
  // (20,7)".
  hall.objects.push_back(ObjectSpec{20, 7, "'drum\r\r\r\r\r#play tcdcdcdc\r", std::nullopt});
  return WorldWriter(WorldFormat::Zzt).write(name, {BoardSpec{"Title screen", {}, "", 0}, hall});
}

// The songs of a collection file: "title|line|line" each.
std::vector<std::string> SongsOf(const std::filesystem::path& file) {
  SongLibrary library;
  library.OpenLibrary(OpenCollectionFile(file.string()));
  library.ReadHeaders();
  library.setSongCount(0);
  library.IndexSongs();
  std::vector<std::string> songs;
  for (int song = 1; song <= library.songCount(); ++song) {
    std::string text = library.songTitle(song);
    library.GotoLine(library.songStartLine(song));
    // The end marker is the loop's only stop condition and is not added to the text, so each
    // indexed song needs its $SONG ENDS line. A song without lines would give its title alone.
    for (std::string line = library.ReadLine(); line.find("$SONG ENDS") == std::string::npos; line = library.ReadLine())
      text += "|" + line;
    songs.push_back(text);
  }
  return songs;
}

class Join : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only song 2 has a title of its own, given after $EOF. Songs 1 and 3 are therefore expected
    // under the collection's title and their number, "Ballads 1" and "Ballads 3".
    writeFile(dir_ / "a.tun", TunText({"; Melotar File v1.0", "; $TITLE Ballads", "; $SONGS BEGIN", "; $SONG 1", "abc",
                                       "; $SONG ENDS", "; $SONG 2", "def", "ghi", "; $SONG ENDS", "; $SONG 3", "tcc",
                                       "; $SONG ENDS", "; $SONGS END", "; $EOF", "; $SONG TITLE 2 Two lines"}));
    writeFile(dir_ / "HALL.ZZT", HallWorld("Grand Hall"));
    // Both worlds hold the same two songs, so only the world name in a title shows which one a
    // song came from. One lies in a folder, the other at the archive's root.
    WriteZip(dir_ / "games.zip", {{"one/ONE.ZZT", HallWorld("First")}, {"TWO.ZZT", HallWorld("Second")}});
  }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  // GoogleTest builds a new fixture for each test, so files removed or added by one test don't
  // reach the other.
  TempDirectory dir_;
};

TEST_F(Join, SongsOfEveryKindOfFileInTheOrderGiven) {
  struct Case {
    std::string name;
    std::vector<std::string> parts;
    std::vector<std::string> songs;
  };
  // Output follows the arguments, not the song numbers: a.tun:3 before a.tun:1-2 gives songs 3, 1,
  // 2. Duplicates stay: in the last case TWO.ZZT's second song comes first by itself and again at
  // the end, five songs in all.
  const std::vector<Case> cases = {
      {"songs of a TUN file by number and range",
       {"a.tun:3", "a.tun:1-2"},
       {"Ballads 3|tcc", "Ballads 1|abc", "Two lines|def|ghi"}},
      {"a world's song, named by world, board and object",
       {"HALL.ZZT:1", "a.tun:1"},
       {"Grand Hall: Music Hall: piano|cdefgab|gfedcba", "Ballads 1|abc"}},
      {"every song of a file",
       {"HALL.ZZT"},
       {"Grand Hall: Music Hall: piano|cdefgab|gfedcba", "Grand Hall: Music Hall (20,7)|tcdcdcdc"}},
      {"a world named through its archive, and every world of one",
       {"games.zip/TWO.ZZT:2", "games.zip"},
       {"Second: Music Hall (20,7)|tcdcdcdc", "First: Music Hall: piano|cdefgab|gfedcba",
        "First: Music Hall (20,7)|tcdcdcdc", "Second: Music Hall: piano|cdefgab|gfedcba",
        "Second: Music Hall (20,7)|tcdcdcdc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The index comes from the element's address, so c must stay a reference into cases; a copy
    // would break the subtraction. Reordering the cases also changes which songs mix-2.tun holds,
    // and that file is read again below.
    const std::filesystem::path out = dir_ / ("mix-" + std::to_string(&c - cases.data()) + ".tun");
    std::vector<std::string> args = {"join", "-o", out.string()};
    for (const std::string& part : c.parts) args.push_back(at(part));
    const CliRun run = RunCli(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(SongsOf(out), c.songs);
    // The new collection is titled after its output file without the extension, "mix-0" for the
    // first case.
    EXPECT_NE(readFile(out).find("; $TITLE " + out.stem().string() + "\r\n"), std::string::npos);
  }
  // -v says where each song came from.
  const CliRun verbose = RunCli({"join", "-v", "-o", at("told.tun"), at("HALL.ZZT:2"), at("a.tun:2")});
  ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
  // Songs are numbered by their place in the new file, so HALL.ZZT:2 is reported as song 1, and
  // the source path appears without its ":2".
  EXPECT_EQ(verbose.out, "song 1: Grand Hall: Music Hall (20,7) (from " + at("HALL.ZZT") +
                             ")\nsong 2: Two lines (from " + at("a.tun") + ")\nWrote " + at("told.tun") +
                             ": 2 songs\n");
  // The joined file plays without the files it came from.
  std::filesystem::remove(dir_ / "HALL.ZZT");
  // mix-2.tun was joined from HALL.ZZT alone, the world just removed.
  const CliRun info = RunCli({"info", at("mix-2.tun")});
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("Grand Hall: Music Hall: piano"), std::string::npos) << info.out;
}

TEST_F(Join, WhatCannotBeJoinedIsRefusedAndNothingIsWritten) {
  writeFile(dir_ / "kept.tun", "precious");
  // A lone title board without objects makes a readable world with no songs to join.
  writeFile(dir_ / "QUIET.ZZT", WorldWriter(WorldFormat::Zzt).write("Quiet", {BoardSpec{"Title screen", {}, "", 0}}));
  // 300 songs: given twice they pass the 500 a collection holds.
  std::string many = TunText({"; Melotar File v1.0", "; $TITLE Many", "; $SONGS BEGIN"});
  for (int song = 1; song <= 300; ++song) many += TunText({"; $SONG " + std::to_string(song), "c", "; $SONG ENDS"});
  writeFile(dir_ / "many.tun", many + TunText({"; $SONGS END", "; $EOF"}));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Status 2 goes with a song choice that can't be understood: number 0, or a number on an archive
  // of two worlds. The other refusals give 1. The a.tun case passes -f, so it is refused for being
  // its own input even when overwriting is allowed.
  const Case cases[] = {
      {{"-o", at("x.tun"), at("a.tun:7")}, 1, "a.tun: there is no song 7 (3 songs)"},
      {{"-o", at("x.tun"), at("games.zip:1")}, 2, "games.zip holds 2 worlds"},
      {{"-o", at("x.tun"), at("missing.zzt:1")}, 1, "missing.zzt: file not found"},
      {{"-o", at("a.tun"), "-f", at("a.tun:1")}, 1, "is the input file itself"},
      {{"-o", at("kept.tun"), at("a.tun:1")}, 1, "kept.tun: file already exists"},
      {{"-o", at("x.tun"), at("a.tun:0")}, 2, "a.tun:0: songs are whole numbers from 1"},
      {{"-o", at("x.tun"), at("QUIET.ZZT")}, 1, "the files given hold no songs"},
      {{"-o", at("x.tun"), at("many.tun"), at("many.tun")}, 1, "600 songs to join, but a collection holds at most 500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"join"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Checked after every case, so a partly written file shows up under the case that left it.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "x.tun"));
  }
  // Without -f the existing file must keep its exact contents, not merely still exist.
  EXPECT_EQ(readFile(dir_ / "kept.tun"), "precious");
}

}  // namespace
}  // namespace melotar::testing
