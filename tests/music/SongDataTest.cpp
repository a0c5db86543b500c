/*
 * Checks how notedesk reads a collection: the titled entries it lists, the lines it plays for a
 * song, and the errors it raises for paths that cannot be read. The small helpers open a path as a
 * FileBytes, pass it to the reader and flatten the result into plain vectors, so that one
 * comparison covers both content and order. Inputs are fixture files, or files built in a
 * temporary directory where a case needs odd line ends, a directory or a FIFO.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/RunTimeError.h"
#include "music/SongData.h"
#include "platform/TextFile.h"
#include "support/TempDirectory.h"

namespace melotar::notedesk {
namespace {

namespace fs = std::filesystem;

std::string fixture(const std::string& name) { return std::string(NOTEDESK_FIXTURES) + "/" + name; }

// The collection read from a file, opened as notedesk opens it.
LoadedCollection entriesOf(const std::string& path) {
  // The file object goes away when this function returns, so the collection handed back has to
  // hold its own text; the tests read it afterwards.
  FileBytes file(path);
  return ReadCollectionEntries(file);
}

// The lines of a song read from a file opened as notedesk opens it for
// every song; `opened` tells whether it opened.
std::vector<std::string> songLines(const std::string& path, int song, bool* opened = nullptr) {
  std::vector<std::string> lines;
  bool ok = true;
  // The try covers both the open and the reading. A RunTimeError from either turns `ok` false, and
  // lines gathered before it stay in the result.
  try {
    FileBytes file(path);
    ForEachSongLine(file, song, [&](const std::string& line) { lines.push_back(line); });
  } catch (const RunTimeError&) {
    ok = false;
  }
  if (opened) *opened = ok;
  return lines;
}

std::vector<std::string> texts(const LoadedCollection& collection) {
  std::vector<std::string> out;
  for (const auto& entry : collection.entries) out.push_back(entry.text);
  return out;
}

std::vector<int> songNumbers(const LoadedCollection& collection) {
  std::vector<int> out;
  for (const auto& entry : collection.entries) out.push_back(entry.songNumber);
  return out;
}

// The ending is compared with its dot, which is why a bare "tun" becomes "tun.tun", and another
// ending is kept and added to, as in "town.txt.tun".
TEST(CollectionPathForTest, AppendsTunUnlessItEndsSoInAnyCaseAndKeepsCase) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/Music/Town", "/Music/Town.tun"},
      {"/Music/Town.TUN", "/Music/Town.TUN"},
      {"/Music/Town.tun", "/Music/Town.tun"},
      {"/Music/Town.Tun", "/Music/Town.Tun"},
      {"town.txt", "town.txt.tun"},
      {"/Music/", "/Music/.tun"},
      {"tun", "tun.tun"},
      {"", ".tun"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(CollectionPathFor(path), expected) << path;
}

TEST(ReadCollectionEntriesTest, FreshCollectionHasTitleAndNoEntries) {
  const auto collection = entriesOf(fixture("fresh.tun"));
  EXPECT_EQ(collection.title, "Fresh Set");
  EXPECT_TRUE(collection.entries.empty());
}

// The number shown is the entry's place in the list, not the song's: songs 1, 12 and 123 appear as
// " 1.", " 2." and " 3.".
TEST(ReadCollectionEntriesTest, EntryShowsTheTitleAfterTheSongNumberWhateverItsWidth) {
  const auto collection = entriesOf(fixture("titled.tun"));
  EXPECT_EQ(collection.title, "Town");
  EXPECT_EQ(texts(collection), (std::vector<std::string>{" 1. Town theme", " 2. Evening walk", " 3. Night"}));
  EXPECT_EQ(songNumbers(collection), (std::vector<int>{1, 12, 123}));
}

TEST(ReadCollectionEntriesTest, EntriesStayInFileOrderAndASongNamedTwiceHasTwo) {
  const auto collection = entriesOf(fixture("named-twice.tun"));
  EXPECT_EQ(texts(collection), (std::vector<std::string>{" 1. Second", " 2. First", " 3. Second again"}));
  EXPECT_EQ(songNumbers(collection), (std::vector<int>{2, 1, 2}));
}

// No value and an empty title are different answers here, so the check is on the optional itself.
TEST(ReadCollectionEntriesTest, EmptyTitleLineDoesNotMatchSoNoTitleIsGiven) {
  const auto collection = entriesOf(fixture("empty-title.tun"));
  EXPECT_FALSE(collection.title.has_value());
  EXPECT_TRUE(collection.entries.empty());
}

// Unlike SongLibrary, whose markers match only in their exact case, this reader takes a marker in
// any case.
TEST(ReadCollectionEntriesTest, MarkersMatchTrimmedInAnyCaseAndTextKeepsItsCase) {
  const auto collection = entriesOf(fixture("mixed-case.TUN"));
  EXPECT_EQ(collection.title, "Later Town");  // the last title line stays
  EXPECT_EQ(texts(collection), (std::vector<std::string>{" 1. Quiet Lane"}));
}

TEST(ReadCollectionEntriesTest, PathWithoutTunEndingLoadsTheTunFile) {
  const auto collection = entriesOf(CollectionPathFor(fixture("titled")));
  EXPECT_EQ(collection.entries.size(), 3u);
}

TEST(ReadCollectionEntriesTest, MissingFileAndDirectoryRaiseRunTimeErrors) {
  const testing::TempDirectory dir("studio-load");
  fs::create_directories(dir / "folder.tun");
  // Adding the ending after the slash names a file ".tun" that does not exist; the second path
  // does exist but is a directory.
  EXPECT_THROW(entriesOf(CollectionPathFor(dir.path().string() + "/")), RunTimeError);
  EXPECT_THROW(entriesOf((dir / "folder.tun").string()), RunTimeError);
}

TEST(ReadCollectionEntriesTest, TitleLineWithoutTitleGivesAnEmptyEntryText) {
  const testing::TempDirectory dir("studio-bare-title");
  // The second line has "x" where the number belongs, so it is listed under song number 0 instead
  // of being dropped.
  const fs::path file = dir.write("bare-title.tun", "; $SONG TITLE 7\r\n; $SONG TITLE x Odd\r\n");
  const auto collection = entriesOf(file.string());
  EXPECT_EQ(texts(collection), (std::vector<std::string>{" 1. ", " 2. Odd"}));
  EXPECT_EQ(songNumbers(collection), (std::vector<int>{7, 0}));
}

TEST(ReadCollectionEntriesTest, AFifoOrDeviceIsRefusedWithoutWaiting) {
  const testing::TempDirectory dir("studio-fifo");
  // Opening a FIFO to read normally waits for a writer, and /dev/zero never ends, so a reader that
  // did not refuse them would hang this test instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "fifo.tun").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero.tun");
  for (const char* name : {"fifo.tun", "zero.tun"}) {
    try {
      entriesOf((dir / name).string());
      ADD_FAILURE() << name << " loaded";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), err::kPathFileAccessError) << name;
    }
  }
}

// The same lines as the player reads: a file with CR alone (an old Mac
// editor's) lists its titles and plays its songs.
TEST(ReadCollectionEntriesTest, LinesEndingInCrAloneListTheirTitlesAndPlay) {
  const testing::TempDirectory dir("studio-cr");
  const fs::path file =
      dir.write("cr.tun", "; $TITLE Old Mac\r; $SONG 1\rcde\r; $SONG ENDS\r; $SONG TITLE 1 Morning\r");
  const auto collection = entriesOf(file.string());
  EXPECT_EQ(collection.title, "Old Mac");
  EXPECT_EQ(texts(collection), (std::vector<std::string>{" 1. Morning"}));
  bool opened = false;
  EXPECT_EQ(songLines(file.string(), 1, &opened), (std::vector<std::string>{"cde"}));
  EXPECT_TRUE(opened);
}

TEST(SongCountTagTest, LeadingBlankAndBack) {
  EXPECT_EQ(SongCountTag(0), " 0");
  EXPECT_EQ(SongCountTag(12), " 12");
  // Going back, text without a number counts as 0 instead of raising an error.
  EXPECT_EQ(SongCountFromTag(" 12"), 12);
  EXPECT_EQ(SongCountFromTag(""), 0);
  EXPECT_EQ(SongCountFromTag("abc"), 0);
}

TEST(ForEachSongLineTest, FindsTheWholeStartLineAndPlaysTrimmedLowerCaseLines) {
  struct Case {
    std::string file;
    int song;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases{
      {"titled.tun", 1, {"tcdefg"}},
      // "; $SONG 12" does not start song 1, and a lower-case end marker ends song 12.
      {"titled.tun", 12, {"icegc", "+c-c"}},
      {"titled.tun", 123, {"ggg"}},
      {"titled.tun", 2, {}},
      {"titled.tun", 0, {}},
      // Two blanks after SONG; without an end marker every line to the end is played.
      {"empty-title.tun", 1, {"abc", "; $song  2", "gfe", "; $songs end"}},
      {"empty-title.tun", 2, {"gfe", "; $songs end"}},
  };
  for (const auto& c : cases) {
    bool opened = false;
    EXPECT_EQ(songLines(fixture(c.file), c.song, &opened), c.lines) << c.file << " song " << c.song;
    // A song number with no start line, such as 2 in titled.tun, gives no lines but still counts
    // as opened; only a failed open or read turns the flag off.
    EXPECT_TRUE(opened);
  }
}

TEST(ForEachSongLineTest, UnopenablePathPlaysNothing) {
  // Starts as true so that the false below can only come from songLines.
  bool opened = true;
  EXPECT_TRUE(songLines("", 1, &opened).empty());
  EXPECT_FALSE(opened);
  EXPECT_TRUE(songLines(fixture("no-such.tun"), 1, &opened).empty());
  EXPECT_FALSE(opened);
  EXPECT_TRUE(songLines(NOTEDESK_FIXTURES, 1).empty());
}

}  // namespace
}  // namespace melotar::notedesk
