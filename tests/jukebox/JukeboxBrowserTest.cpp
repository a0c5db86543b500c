/*
 * Runs ChooseFile on scripted keys and mouse events in a temporary directory, then checks the name
 * it returns, the picture the terminal was given and the files on disk. The browser can still be
 * looked at after it has closed, because shown() reads the presented picture while screen has its
 * old contents back. Some scripts end early on purpose: ScriptExhausted then stops the browser at
 * the very moment to be checked. Positions follow one layout: entries run down columns of 14 from
 * row 5, the columns start at 8, 20, 32 and 44, row 21 gives information and row 22 the count.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "jukebox/FileBrowser.h"
#include "jukebox/Widgets.h"
#include "terminal/Keys.h"

namespace melotar {
namespace {

namespace fs = std::filesystem;
using testing::CurrentTempDirectory;

using testing::BrowserTest;
using testing::countRow;
using testing::infoRow;
using testing::kDir;
using testing::padded;
using testing::textAt;

// With nothing else to list, the highlight has to rest on the parent entry: yellow (14) on blue
// (1), the directory colour kept under the highlight.
TEST_F(BrowserTest, EmptyDirectoryListsOnlyParentAndNoTuns) {
  EXPECT_EQ(choose({keys::kEsc}), "");
  EXPECT_EQ(textAt(shown(), 3, 6, 14), "File Selection");
  EXPECT_EQ(textAt(shown(), 5, 8, 3), ".." + kDir);
  EXPECT_EQ(shown().cell(5, 8).fg, 14);
  EXPECT_EQ(shown().cell(5, 8).bg, 1);
  EXPECT_EQ(infoRow(shown()), padded("..: directory", 50));
  EXPECT_EQ(countRow(shown()), padded("No TUNs", 46));
  EXPECT_EQ(textAt(shown(), 20, 7, 48), "Select a file and press enter, or ESC to cancel.");
}

// The names are picked to split the rules: a leading dot hides files and directories alike, the
// extension counts in any case, "tun" without a dot is no TUN file, and a directory called
// songs.tun sorts with the directories.
TEST_F(BrowserTest, ListingPutsDirectoriesFirstThenTunFilesEachSortedWithoutCase) {
  fs::create_directory("beta");
  fs::create_directory("Alpha");
  fs::create_directory(".hidden");
  fs::create_directory("songs.tun");
  testing::writeFile("b.TUN", "x");
  testing::writeFile("a.tun", "x");
  testing::writeFile("C.Tun", "x");
  testing::writeFile("notes.txt", "x");
  testing::writeFile(".secret.tun", "x");
  testing::writeFile("tun", "x");
  int tunCount = 0;
  const std::vector<std::string> expected = {".." + kDir, "Alpha" + kDir, "beta" + kDir, "songs.tun" + kDir,
                                             "a.tun",     "b.TUN",        "C.Tun"};
  EXPECT_EQ(ListBrowserEntries(".", tunCount), expected);
  // Three, not four: the directory songs.tun is listed but not counted.
  EXPECT_EQ(tunCount, 3);

  EXPECT_EQ(choose({keys::kEsc}), "");
  EXPECT_EQ(countRow(shown()), padded("3 TUNs", 46));
  // Column 1 from row 5 in listing order; files in grey, directories in yellow.
  EXPECT_EQ(textAt(shown(), 6, 8, 6), "Alpha" + kDir);
  EXPECT_EQ(shown().cell(6, 8).fg, 14);
  // C.Tun is the seventh entry, so it stands at row 5 + 6 = 11.
  EXPECT_EQ(textAt(shown(), 11, 8, 5), "C.Tun");
  EXPECT_EQ(shown().cell(11, 8).fg, 7);
  EXPECT_EQ(shown().cell(11, 8).bg, 0);
}

// The text printed beforehand lies at row 5, column 8, just where the browser draws "..", so the
// final comparison fails if the covered cells are not put back.
TEST_F(BrowserTest, InformationRowShowsFileSizeAndEscapeRestoresTheScreen) {
  testing::writeFile("NIGHT.TUN", std::string(2345, 'c'));
  screen.setColor(2, 3);
  screen.locate(5, 8);
  screen.print("under the browser");
  const auto before = screen.pageText();
  EXPECT_EQ(choose({keys::kDown, keys::kEsc}), "");
  EXPECT_EQ(infoRow(shown()), padded("NIGHT.TUN: JUKEBOX file, 2345 bytes.", 50));
  // A highlighted file turns white (15), whereas a highlighted directory stays yellow; both get
  // the blue background.
  EXPECT_EQ(shown().cell(6, 8).fg, 15);
  EXPECT_EQ(shown().cell(6, 8).bg, 1);
  EXPECT_EQ(shown().cell(5, 8).fg, 14);  // ".." back in its normal colours
  EXPECT_EQ(shown().cell(5, 8).bg, 0);
  EXPECT_EQ(screen.pageText(), before);
  EXPECT_FALSE(screen.cursorVisible());
}

// Traced with 20 entries: Right goes from 1 to 15 (f14), a second Right would reach 29 and stops
// at 20 (f19), and Down stays there. Left from 15 gives 1, and another Left changes nothing, so
// Down then reaches entry 2 (f01).
TEST_F(BrowserTest, HighlightIsClampedAtBothEndsAndRightFromLastColumnGoesToLastEntry) {
  for (int i = 1; i <= 19; ++i)
    testing::writeFile("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".tun", "x");
  // 20 entries: ".." and f01..f19; entry 15 (f14) starts column 2.
  const struct {
    std::vector<std::string_view> keys;
    std::string chosen;
  } cases[] = {
      {{keys::kUp, keys::kDown, keys::kEnter}, "f01.tun"},
      {{keys::kRight, keys::kEnter}, "f14.tun"},
      {{keys::kRight, keys::kRight, keys::kEnter}, "f19.tun"},
      {{keys::kRight, keys::kRight, keys::kDown, keys::kEnter}, "f19.tun"},
      {{keys::kRight, keys::kLeft, keys::kLeft, keys::kDown, keys::kEnter}, "f01.tun"},
      {{keys::kDown, keys::kDown, keys::kUp, keys::kCtrlEnter}, "f01.tun"},
  };
  // The cases share one screen and terminal, so each script must be used up by its own Enter; a
  // key left over would move the highlight in the next case.
  for (const auto& c : cases) {
    terminal.pushIdle();
    for (auto k : c.keys) terminal.pushKey(k);
    EXPECT_EQ(ChooseFile(screen, terminal), c.chosen) << c.chosen;
  }
}

// A column shows 12 cells. The 16 characters of greensleeves.tun become 11 and a tilde, while
// twelve_c.tun fills the 12 exactly and stays whole. The information row has room for the full
// name.
TEST_F(BrowserTest, NameLongerThanItsColumnIsCutWithATilde) {
  testing::writeFile("greensleeves.tun", "x");
  testing::writeFile("twelve_c.tun", "x");
  EXPECT_EQ(choose({keys::kDown, keys::kEsc}), "");
  EXPECT_EQ(textAt(shown(), 6, 8, 13), "greensleeve~ ");
  EXPECT_EQ(textAt(shown(), 7, 8, 13), "twelve_c.tun ");
  EXPECT_EQ(infoRow(shown()), padded("greensleeves.tun: JUKEBOX file, 1 bytes.", 50));
}

// A move that leads nowhere must not leave the entry in its normal colours or the information row
// blank.
TEST_F(BrowserTest, UpOnFirstEntryRedrawsItHighlighted) {
  testing::writeFile("a.tun", "x");
  EXPECT_EQ(choose({keys::kUp, keys::kEsc}), "");
  EXPECT_EQ(shown().cell(5, 8).bg, 1);
  EXPECT_EQ(infoRow(shown()), padded("..: directory", 50));
}

// The answer "y" makes the browser read the directory anew, which is why the script holds a second
// idle poll. b.tun then moves up to row 6, and the blanks after its name show that nothing of the
// old row is left.
TEST_F(BrowserTest, DeleteAskedAndAnsweredYesRemovesTheFileAndListsAgain) {
  testing::writeFile("a.tun", "x");
  testing::writeFile("b.tun", "x");
  terminal.pushIdle();
  terminal.pushKeys({keys::kDown, keys::kDelete, "y"});
  terminal.pushIdle();  // the new listing's first poll
  terminal.pushKey(keys::kEsc);
  EXPECT_EQ(ChooseFile(screen, terminal), "");
  EXPECT_FALSE(fs::exists("a.tun"));
  EXPECT_TRUE(fs::exists("b.tun"));
  EXPECT_EQ(countRow(shown()), padded("1 TUNs", 46));
  EXPECT_EQ(textAt(shown(), 6, 8, 12), "b.tun       ");
}

// The script holds no answer, so the question is still on the screen when the exception arrives.
TEST_F(BrowserTest, DeleteAsksOnTheInformationRow) {
  testing::writeFile("a.tun", "x");
  EXPECT_THROW(choose({keys::kDown, keys::kDelete}), ScriptExhausted);  // stops at the question
  EXPECT_EQ(infoRow(shown()), padded("Delete file a.tun (y/N)?", 50));
}

// The fixed text is kept and the name gives way. For the size, 28 letters, the tilde and 24 cells
// of text make 53; for the question, 12 cells before the name, 34 for the cut name and 7 after it
// make 53 again.
TEST_F(BrowserTest, LongNamesAreCutInsideTheBoxAndWhatFollowsThemStaysWhole) {
  // 64 characters: name and size together need far more than the 53 cells
  // from column 7 to the box's edge at column 59.
  const std::string longName = std::string(60, 'n') + ".tun";
  testing::writeFile(longName, "x");
  testing::writeFile("a.tun", "x");  // sorts first: "..", a.tun, the long one
  // Copied before the browser draws anything, as the measure for the cells to the right of the
  // box.
  const TextScreen before = screen;
  const std::string cutSize = std::string(28, 'n') + "~: JUKEBOX file, 1 bytes.";
  const struct {
    std::vector<std::string_view> keys;
    std::string row;
  } cases[] = {
      {{keys::kDown, keys::kDown}, cutSize},
      // A short name after the long one: no debris to the box's edge.
      {{keys::kDown, keys::kDown, keys::kUp}, "a.tun: JUKEBOX file, 1 bytes."},
      {{keys::kDown, keys::kDown, keys::kUp, keys::kDown}, cutSize},
      {{keys::kDown, keys::kDown, keys::kDelete}, "Delete file " + std::string(33, 'n') + "~ (y/N)?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    terminal.pushIdle();
    for (const auto key : c.keys) terminal.pushKey(key);
    EXPECT_THROW(ChooseFile(screen, terminal), ScriptExhausted);  // stops awaiting the next key
    EXPECT_EQ(textAt(shown(), 21, 7, 53), padded(c.row, 53));
    // Nothing beyond the box's edge has changed, nor the count row below.
    for (int col = 60; col <= TextScreen::kCols; ++col) EXPECT_EQ(shown().cell(21, col), before.cell(21, col)) << col;
    EXPECT_EQ(textAt(shown(), 22, 7, 53), padded("2 TUNs", 53));
  }
}

// A text that fits exactly is not marked, and the tilde takes the last cell of one that does not.
// FitName spends the cut on the name alone: "<" and ">" leave 4 of 6 cells, so "names" becomes
// "nam~".
TEST(CutToWidthTest, NamesAreCutWithAMarkAndTheTextAroundThemKept) {
  EXPECT_EQ(CutToWidth("abcdef", 6), "abcdef");
  EXPECT_EQ(CutToWidth("abcdefg", 6), "abcde~");
  EXPECT_EQ(CutToWidth("abc", 0), "");
  EXPECT_EQ(FitName("<", "name", ">", 6), "<name>");
  EXPECT_EQ(FitName("<", "names", ">", 6), "<nam~>");
  // No room for even a cut name: the whole is cut.
  EXPECT_EQ(FitName("<<<<", "name", ">", 6), "<<<<n~");
}

TEST_F(BrowserTest, AClickHighlightsAnEntryADoubleClickOpensItAndTheWheelMovesByAColumn) {
  // 40 files: "..", then 01.tun to 40.tun in three columns.
  for (int k = 1; k <= 40; ++k) testing::writeFile((k < 10 ? "0" : "") + std::to_string(k) + ".tun", "x");
  // Entry 4 (03.tun) is at row 8, column 8; entry 17 (16.tun) at row 7, column 20.
  terminal.pushIdle();
  // Mouse positions are given as row, then column. Column 10 is inside the name, not at its start,
  // so a hit anywhere in the 12 cells from column 8 has to find entry 4.
  terminal.pushClick(8, 10);
  terminal.pushClick(7, 21);
  EXPECT_THROW(ChooseFile(screen, terminal), ScriptExhausted);
  EXPECT_EQ(textAt(shown(), 21, 7, 26), "16.tun: JUKEBOX file, 1 by");
  EXPECT_EQ(shown().cell(7, 20).bg, 1);
  // The entry clicked first has lost its highlight to the second one.
  EXPECT_EQ(shown().cell(8, 8).bg, 0);

  terminal.pushIdle();
  terminal.pushClick(8, 10);
  // The third argument marks the double click. A plain click on the same entry comes first.
  terminal.pushClick(8, 10, true);
  EXPECT_EQ(ChooseFile(screen, terminal), "03.tun");

  // The wheel: a column on (entry 15, 14.tun), and back.
  terminal.pushIdle();
  // The pointer's place does not matter to the wheel: row 10, column 30 lies on entry 20, yet the
  // highlight goes from entry 1 to entry 15, as with Right.
  terminal.pushWheel(10, 30, true);
  EXPECT_THROW(ChooseFile(screen, terminal), ScriptExhausted);
  EXPECT_EQ(textAt(shown(), 21, 7, 6), "14.tun");
  terminal.pushIdle();
  terminal.pushWheel(10, 30, true);
  terminal.pushWheel(10, 30, false);
  // One step back more than forward: the highlight goes 1, 15, 1 and then stays at the first
  // entry.
  terminal.pushWheel(10, 30, false);
  terminal.pushClick(19, 30);  // below the list: nothing
  EXPECT_THROW(ChooseFile(screen, terminal), ScriptExhausted);
  EXPECT_EQ(textAt(shown(), 21, 7, 12), "..: director");
}

// Anything but a yes keeps the file, a bare Enter included. For a directory no question is asked:
// Escape in the third script closes the browser at once, where an open question would have taken
// it as the answer and left the script too short.
TEST_F(BrowserTest, DeleteAnsweredNoKeepsTheFile) {
  testing::writeFile("a.tun", "x");
  fs::create_directory("sub");
  const struct {
    std::vector<std::string_view> keys;
    std::string message;
  } cases[] = {
      {{keys::kDown, keys::kDown, keys::kDelete, "n", keys::kEsc}, "Not deleted"},
      {{keys::kDown, keys::kDown, keys::kDelete, keys::kEnter, keys::kEsc}, "Not deleted"},
      {{keys::kDown, keys::kDelete, keys::kEsc}, "Can't delete directory"},
  };
  for (const auto& c : cases) {
    terminal.pushIdle();
    for (auto k : c.keys) terminal.pushKey(k);
    EXPECT_EQ(ChooseFile(screen, terminal), "");
    EXPECT_EQ(infoRow(shown()), padded(c.message, 50));
    EXPECT_TRUE(fs::exists("a.tun"));
    EXPECT_TRUE(fs::exists("sub"));
  }
}

// On POSIX systems removing a file needs write permission on its directory, not on the file, so
// the system would let this one go. The refusal has to come from the browser's own look at the
// file. A capital Y counts as yes, and the Enter after it shows that the highlight has not moved.
TEST_F(BrowserTest, ReadOnlyFileIsNotDeletedAndTheBrowserGoesOn) {
  testing::writeFile("keep.tun", "precious");
  fs::permissions("keep.tun", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(choose({keys::kDown, keys::kDelete, "Y", keys::kEnter}), "keep.tun");
  EXPECT_EQ(infoRow(shown()), padded("Can't delete keep.tun: read-only", 50));
  EXPECT_EQ(testing::readFile("keep.tun"), "precious");
}

// The returned name has no path, so a caller can open it only because the browser has made the
// entered directory the current one. The expected paths go through canonical since the temporary
// directory may itself be reached by a link.
TEST_F(BrowserTest, EnteringDirectoriesChangesTheCurrentDirectory) {
  fs::create_directories("music/inner");
  testing::writeFile("music/tune.tun", "x");
  EXPECT_EQ(choose({keys::kDown, keys::kEnter, keys::kDown, keys::kDown, keys::kEnter}), "tune.tun");
  EXPECT_EQ(fs::current_path(), fs::canonical(dir.path() / "music"));

  // The browser opens in the current directory, here still music from the call before.
  terminal.pushIdle();
  terminal.pushKey(keys::kEnter);  // ".." leads back up
  terminal.pushIdle();
  terminal.pushKey(keys::kEsc);
  EXPECT_EQ(ChooseFile(screen, terminal), "");
  EXPECT_EQ(fs::current_path(), fs::canonical(dir.path()));
  EXPECT_EQ(textAt(shown(), 6, 8, 6), "music" + kDir);
}

// The parent of "/" is "/" itself, so Enter on ".." must simply list it once more instead of
// failing.
TEST_F(BrowserTest, ParentOfTheRootListsTheRootAgain) {
  fs::current_path("/");
  EXPECT_EQ(choose({keys::kEnter, keys::kEsc}), "");
  EXPECT_EQ(fs::current_path(), fs::path("/"));
}

// Five Rights go 1, 15, 29, 43, 57, 71. Entry 71 stands alone in column 6, so the view must shift
// by two columns, and column 3, from entry 29 (s28.tun), becomes the leftmost.
TEST_F(BrowserTest, LongListingScrollsByColumnsSoEveryEntryCanBeChosen) {
  for (int i = 1; i <= 70; ++i) {
    testing::writeFile("s" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".tun", "x");
  }
  // 71 entries in six columns of 14; four fit the listing area.
  EXPECT_EQ(choose({keys::kRight, keys::kRight, keys::kRight, keys::kRight, keys::kRight, keys::kEsc}), "");
  EXPECT_EQ(textAt(shown(), 5, 44, 7), "s70.tun");  // entry 71, column 6, shown as the fourth
  EXPECT_EQ(shown().cell(5, 44).bg, 1);
  EXPECT_EQ(textAt(shown(), 5, 8, 7), "s28.tun");  // column 3 first
  // The cells just right of the fourth column stay blank, so no fifth column has been started
  // there.
  for (int row = 5; row <= 19; ++row) EXPECT_EQ(textAt(shown(), row, 56, 4), "    ") << row;
  EXPECT_EQ(countRow(shown()), padded("70 TUNs", 46));

  EXPECT_EQ(choose({keys::kRight, keys::kRight, keys::kRight, keys::kRight, keys::kRight, keys::kEnter}), "s70.tun");
  // Going back the same five columns must shift the view to the start again, with ".." at the top
  // left.
  EXPECT_EQ(choose({keys::kRight, keys::kRight, keys::kRight, keys::kRight, keys::kRight, keys::kLeft, keys::kLeft,
                    keys::kLeft, keys::kLeft, keys::kLeft, keys::kDown, keys::kEnter}),
            "s01.tun");
  EXPECT_EQ(textAt(shown(), 5, 8, 3), ".." + kDir);
}

// Entry n from 3 to 72 is file s(n-2). PgDn goes from 1 to 57 (s55) and a second one stops at 74;
// PgUp from 74 gives 18 (s16). For typed names, "to" finds Tower, the first match, and only "town"
// tells the two apart. "tos" fits no name, so the search begins again with "s" alone.
TEST_F(BrowserTest, PagesEndsAndTypedNamesMoveTheHighlight) {
  for (int i = 1; i <= 70; ++i) {
    testing::writeFile("s" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".tun", "x");
  }
  fs::create_directory("Music");
  testing::writeFile("town.tun", "x");
  testing::writeFile("Tower.tun", "x");
  // Entries: "..", Music, s01..s70, Tower, town (74 in all).
  const struct {
    const char* name;
    std::vector<std::string_view> keys;  // an empty key: a pause that ends a typed name
    std::string chosen;
  } cases[] = {
      {"End", {keys::kEnd}, "town.tun"},
      {"End then Home", {keys::kEnd, keys::kHome, keys::kDown, keys::kDown}, "s01.tun"},
      {"PgDn: a page of 56 on", {keys::kPgDn}, "s55.tun"},
      {"PgDn past the end", {keys::kPgDn, keys::kPgDn}, "town.tun"},
      {"PgUp back", {keys::kEnd, keys::kPgUp}, "s16.tun"},
      {"a name typed", {"t", "o", "w", "n"}, "town.tun"},
      {"in any case", {"T", "O", "W", "E"}, "Tower.tun"},
      {"a digit goes on", {"s", "4", "2"}, "s42.tun"},
      {"a pause starts anew", {"t", "o", "", "s", "0", "7"}, "s07.tun"},
      {"a letter no name continues starts anew", {"t", "o", "s"}, "s01.tun"},
      {"a letter no name starts moves nothing", {keys::kEnd, "x"}, "town.tun"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    terminal.pushIdle();
    for (const std::string_view key : c.keys) {
      // An idle poll stands for the pause, as the terminal script has no clock to let run.
      if (key.empty()) {
        terminal.pushIdle();
      } else {
        terminal.pushKey(key);
      }
    }
    terminal.pushKey(keys::kEnter);
    EXPECT_EQ(ChooseFile(screen, terminal), c.chosen);
  }
  // Typed letters reach a directory too, and Enter opens it.
  terminal.pushIdle();
  // Escape leaves the browser inside Music, which the check of the current directory relies on.
  terminal.pushKeys({"m", "u", keys::kEnter, keys::kEsc});
  ChooseFile(screen, terminal);
  EXPECT_EQ(fs::current_path().filename(), "Music");
}

// Keeps every screen presented, as text.
class ScreenshotTerminal : public MemoryTerminal {
 public:
  // The base class is served first, so that presented() goes on working; the copy of the text is
  // an extra.
  void present(const TextScreen& screen) override {
    MemoryTerminal::present(screen);
    shots.push_back(screen.pageText());
  }
  std::vector<std::vector<std::string>> shots;
};

// It needs a terminal that remembers more than the last picture, since the help box is gone by the
// time ChooseFile returns.
TEST(BrowserHelpTest, QuestionMarkAndF1ShowTheBrowsersKeysAndTheNextKeyOnlyClosesThem) {
  testing::CurrentTempDirectory dir;
  testing::writeFile("a.tun", "x");
  for (const std::string_view helpKey : {std::string_view("?"), keys::kF1}) {
    TextScreen screen;
    ScreenshotTerminal terminal;
    terminal.pushIdle();
    terminal.pushKeys({helpKey, keys::kEsc, keys::kDown, keys::kEnter});
    // Escape only closed the box: Down and Enter then chose a.tun.
    EXPECT_EQ(ChooseFile(screen, terminal), "a.tun");
    // Shown: the first listing, its highlight, the box, the listing again.
    ASSERT_GE(terminal.shots.size(), 4u);
    // Rows and columns of these strings count from 0, those of textAt from 1: index 4 and offset
    // 12 mean row 5, column 13.
    const std::vector<std::string>& help = terminal.shots[2];
    EXPECT_EQ(help[4].substr(12, 4), "Keys");
    EXPECT_NE(help[10].find("Jump to a name typed"), std::string::npos);
    const std::vector<std::string>& after = terminal.shots[3];
    EXPECT_EQ(after[4].substr(7, 12), ".." + kDir + std::string(9, ' '));
    EXPECT_EQ(after[20].substr(6, 20), padded("..: directory", 20));
  }
}

// Opening a FIFO for reading blocks until something writes to it, and /dev/zero has no end, so the
// kind of file must be known before a byte is read. The link is judged by what it leads to.
TEST_F(BrowserTest, AnEntryThatIsNoRegularFileIsNamedAndTheBrowserGoesOn) {
  ASSERT_EQ(::mkfifo("fifo.tun", 0600), 0);
  fs::create_symlink("/dev/zero", "zero.tun");
  // Entries: .., fifo.tun, zero.tun.
  const struct {
    const char* name;
    int downs;
  } cases[] = {{"fifo.tun", 1}, {"zero.tun", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    terminal.pushIdle();
    for (int k = 0; k < c.downs; ++k) terminal.pushKey(keys::kDown);
    terminal.pushKeys({"\r", keys::kEsc});
    EXPECT_EQ(ChooseFile(screen, terminal), "");
    EXPECT_EQ(infoRow(shown()), padded("Can't read " + std::string(c.name) + ": not a regular file", 50));
  }
}

// The name shown and the name opened differ: the two bytes of the accented letter become the one
// CP437 cell 0x82, the three of the CJK character a "?", and the stray 0xff, which is no UTF-8, is
// shown as it is. ChooseFile must hand back the bytes on disk, or the file could not be opened.
TEST_F(BrowserTest, NamesInUtf8ShowInCp437GlyphsAndOpenByTheirRealNames) {
  // Sorted without case, bytes above 127 last: bad-\xff, Caf\xc3\xa9, the CJK name.
  const std::string cafe = "Caf\xc3\xa9.tun", bad = "bad-\xff.tun", song = "\xe6\xad\x8c.tun";
  for (const auto& name : {cafe, bad, song}) testing::writeFile(name, "x");
  const struct {
    int downs;
    std::string entry;  // as the listing shows it (12 cells)
    std::string info;
    std::string chosen;
  } cases[] = {
      {1, padded("bad-\xff.tun", 12), "bad-\xff.tun: JUKEBOX file, 1 bytes.", bad},
      {2, padded("Caf\x82.tun", 12), "Caf\x82.tun: JUKEBOX file, 1 bytes.", cafe},
      {3, padded("?.tun", 12), "?.tun: JUKEBOX file, 1 bytes.", song},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    terminal.pushIdle();
    for (int k = 0; k < c.downs; ++k) terminal.pushKey(keys::kDown);
    terminal.pushKey("\r");
    EXPECT_EQ(ChooseFile(screen, terminal), c.chosen);
    EXPECT_EQ(textAt(shown(), 5 + c.downs, 8, 12), c.entry);
    EXPECT_EQ(infoRow(shown()), padded(c.info, 50));
  }
}

}  // namespace
}  // namespace melotar
