#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/NumberText.h"
#include "forms/Forms.h"
#include "notedesk/NotedeskState.h"
#include "notedesk/SongTime.h"
#include "notedesk/frmMain.h"
#include "platform/TextFile.h"
#include "sound/QueuedToneOutput.h"
#include "sound/VirtualClockSpeaker.h"
#include "support/RecordingToneOutput.h"
#include "support/TempDirectory.h"
#include "support/WorldWriter.h"
#include "support/ZipWriter.h"
#include "terminal/Keys.h"
#include "terminal/MemoryTerminal.h"
#include "terminal/TextScreen.h"

namespace melotar::notedesk {
namespace {

namespace fs = std::filesystem;
using namespace melotar::forms;
using melotar::testing::BoardSpec;
using melotar::testing::ObjectSpec;
using melotar::testing::WorldFormat;
using melotar::testing::WorldWriter;

// 14:10:05.4 as seconds since midnight, 51005.4. The fraction rounds down, so the clock label has
// to read 14:10:05.
constexpr double kTenPastTwo = 14 * 3600 + 10 * 60 + 5.4;

void copyFixture(const std::string& name, const fs::path& to) {
  fs::copy_file(fs::path(NOTEDESK_FIXTURES) / name, to, fs::copy_options::overwrite_existing);
}

class NotedeskFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(music() / "Sub");
    fs::create_directories(empty());
    copyFixture("titled.tun", music() / "Town.TUN");
    copyFixture("named-twice.tun", music() / "twice.tun");
    copyFixture("fresh.tun", music() / "zfresh.tun");
    desk_.handOff = HandOffPlace(handOffFile());
    desk_.secondsSinceMidnight = [] { return kTenPastTwo; };
    frmMain_ = &BuildNotedesk(desk_);
    form("frmOpen").find<DirList>("dirMain")->setPath(music().string());
    terminal_.setIdleLimit(1000);
    frmMain_->show();
    app_.runUntilIdle();
  }

  fs::path music() const { return root_ / "Music"; }
  fs::path handOffFile() const { return root_ / "lala.tmp"; }
  fs::path empty() const { return root_ / "Empty"; }
  // Works only for a form that BuildNotedesk has made, since the pointer found is used as it
  // comes. The same holds for main() below, where the type has to fit the control as well.
  Form& form(const char* name) { return *app_.findForm(name); }
  template <class T>
  T& main(const char* name) {
    return *frmMain_->find<T>(name);
  }
  std::vector<std::string> listEntries() {
    auto& list = main<ListBox>("lstSongs");
    std::vector<std::string> out;
    for (int i = 0; i < list.listCount(); ++i) out.push_back(list.list(i));
    return out;
  }
  // Returns when the script is used up and nothing is left to do, even if a modal form or a
  // message box is still showing. The keys of the next call then go to that form, which lets a
  // test look at the screen in between.
  void keys(std::initializer_list<std::string_view> script) {
    terminal_.pushKeys(script);
    app_.runUntilIdle();
  }
  // The menu entry, then `more` keys in the same script: a modal form that
  // the entry shows takes them, and the entry's handler ends once it hides.
  void openMenuEntry(char menuLetter, std::string_view entryLetter, std::initializer_list<std::string_view> more = {}) {
    terminal_.pushKeys({keys::altKey(menuLetter), entryLetter});
    terminal_.pushKeys(more);
    app_.runUntilIdle();
  }
  // Searches row by row, so text that runs over two rows is not found. The rows hold CP437 bytes,
  // which is why the tests look for \x82 where a name has an accented e and for \xb3 where a frame
  // has its upright line.
  bool screenShows(std::string_view text) const {
    for (const auto& row : screen_.pageText())
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  // Open, then Alt+O in the file-open form.
  void openAndConfirm() { openMenuEntry('F', "o", {keys::altKey('O')}); }

  melotar::testing::TempDirectory tempDirectory_;
  fs::path root_ = tempDirectory_.path();
  TextScreen screen_;
  MemoryTerminal terminal_;
  ManualClock clock_;
  Application app_{terminal_, screen_, clock_.eventClock()};
  melotar::testing::RecordingToneOutput tones_;
  NotedeskState desk_{app_, tones_};
  Form* frmMain_ = nullptr;
};

TEST_F(NotedeskFormsTest, StartsWithVmuShownFillSetAndFocusInTheTestField) {
  EXPECT_TRUE(form("frmVmu").visible());
  EXPECT_EQ(app_.activeForm(), frmMain_);
  EXPECT_EQ(main<ListBox>("lstSongs").tag(), " 0");
  EXPECT_EQ(app_.screenFill(), (ScreenFill{4, 14, 1}));
  // This cell lies outside both forms, so it has to show the screen fill itself: character 4 in
  // colour 14 on colour 1.
  const Cell& uncovered = screen_.cell(25, 1);
  EXPECT_EQ(uncovered.ch, 4);
  EXPECT_EQ(uncovered.fg, 14);
  EXPECT_EQ(uncovered.bg, 1);
  EXPECT_EQ(frmMain_->focused(), frmMain_->findControl("txtPlayLine"));
  // Seven note letters and nine drum digits. The 3 is absent because in the notation it marks a
  // triplet and is no drum.
  EXPECT_TRUE(screenShows("ABCDEFG012456789"));
}

TEST_F(NotedeskFormsTest, AClickOnTheVmuFormLeavesTheKeyboardWithTheMainForm) {
  const Control* testField = frmMain_->findControl("txtPlayLine");
  const struct {
    const char* name;
    std::string key;
    bool menuOpen;
    bool focusMoved;
  } cases[] = {
      {"Tab", std::string(keys::kTab), false, true},
      {"Alt+F", keys::altKey('F'), true, false},
      {"F10", std::string(keys::kF10), true, false},
  };
  // Each round puts the focus back first, because the Tab of the first round moves it on. The key
  // sent after the click shows where the keyboard really goes: Tab has to move the focus inside
  // the main form, while Alt+F and F10 have to open its menu bar. Esc then closes the menu, so
  // that the next round starts without it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frmMain_->setFocus(const_cast<Control*>(testField));
    terminal_.pushClick(5, 70);  // a bar of the VMU form
    app_.runUntilIdle();
    EXPECT_EQ(app_.activeForm(), frmMain_);
    keys({c.key});
    EXPECT_EQ(frmMain_->menuBar().active(), c.menuOpen);
    EXPECT_EQ(frmMain_->focused() != testField, c.focusMoved);
    if (c.menuOpen) keys({keys::kEsc});
    EXPECT_FALSE(frmMain_->menuBar().active());
  }
}

TEST_F(NotedeskFormsTest, OpenThenOkLoadsTheFirstFileKeepingTheCaseOfItsPath) {
  openAndConfirm();
  EXPECT_FALSE(form("frmOpen").visible());
  EXPECT_EQ(desk_.collectionPath, (music() / "Town.TUN").string());
  EXPECT_EQ(main<Label>("lblMusicTitle").caption(), "Town");
  EXPECT_EQ(listEntries(), (std::vector<std::string>{" 1. Town theme", " 2. Evening walk", " 3. Night"}));
  EXPECT_EQ(main<ListBox>("lstSongs").tag(), " 3");
  EXPECT_FALSE(fs::exists(handOffFile()));
}

// Labels that show data show an "&" as it is, not as an access-letter mark.
class NotedeskAmpersandTest : public NotedeskFormsTest {
 protected:
  // Leaves a single file, so that it is the one the form selects. It is written after SetUp has
  // already pointed dirMain at the folder, so these tests need the form to read the folder again
  // when it is shown. The song block is empty, as only the name and the title matter here.
  void onlyAmpersandFile() {
    for (const char* name : {"Town.TUN", "twice.tun", "zfresh.tun"}) fs::remove(music() / name);
    std::ofstream out(music() / "R&B.tun", std::ios::binary);
    out << "; Melotar File v1.0\r\n; $TITLE Rock & Roll\r\n; $SONGS BEGIN\r\n; $SONGS END\r\n";
  }
};

// The name has 7 characters, and 28 blanks fill the label up to its 35 cells. An "&" taken as an
// access-letter mark would not be shown, and the row would not match.
TEST_F(NotedeskAmpersandTest, TheFileOpenFormShowsTheChosenNameAsItIs) {
  onlyAmpersandFile();
  openMenuEntry('F', "o", {});
  EXPECT_EQ(form("frmOpen").find<Label>("lblFile")->caption(), "R&B.tun");
  // lblFile is 35 cells wide; the file list's entry of the same name is 15.
  EXPECT_TRUE(screenShows("\xb3R&B.tun" + std::string(28, ' ') + "\xb3")) << screen_.pageUtf8();
}

TEST_F(NotedeskAmpersandTest, TheTitleAndThePlayingLineShowAsTyped) {
  onlyAmpersandFile();
  openAndConfirm();
  EXPECT_EQ(main<Label>("lblMusicTitle").caption(), "Rock & Roll");
  EXPECT_TRUE(screenShows("Title: Rock & Roll"));
  main<TextBox>("txtPlayLine").setText("c&d");
  keys({keys::altKey('T')});
  EXPECT_TRUE(screenShows("c&d"));
}

TEST_F(NotedeskFormsTest, OpenThenCancelChangesNothing) {
  openAndConfirm();
  const auto entries = listEntries();
  const auto path = desk_.collectionPath;
  openMenuEntry('F', "o", {keys::kEsc});
  EXPECT_FALSE(form("frmOpen").visible());
  EXPECT_EQ(listEntries(), entries);
  EXPECT_EQ(desk_.collectionPath, path);
  EXPECT_EQ(main<Label>("lblMusicTitle").caption(), "Town");
  EXPECT_FALSE(fs::exists(handOffFile()));
}

TEST_F(NotedeskFormsTest, FileOpenFormRemembersDirectoryAndSelection) {
  Form& frmOpen = form("frmOpen");
  auto& fileMain = *frmOpen.find<FileList>("fileMain");
  auto& lblFile = *frmOpen.find<Label>("lblFile");
  // The first showing selects the first file; Alt+F and Down pick the next.
  openMenuEntry('F', "o", {keys::altKey('F'), keys::kDown, keys::kEsc});
  EXPECT_EQ(fileMain.selectedIndex(), 1);
  EXPECT_EQ(lblFile.caption(), "twice.tun");
  EXPECT_TRUE(listEntries().empty());
  openMenuEntry('F', "o");
  EXPECT_TRUE(frmOpen.visible());
  EXPECT_EQ(frmOpen.find<DirList>("dirMain")->path(), music().string());
  EXPECT_EQ(fileMain.selectedIndex(), 1);
  EXPECT_EQ(lblFile.caption(), "twice.tun");
  keys({keys::kEsc});
  openMenuEntry('F', "o", {keys::altKey('O')});
  EXPECT_EQ(main<Label>("lblMusicTitle").caption(), "Pair");
  EXPECT_EQ(desk_.collectionPath, (music() / "twice.tun").string());
}

TEST_F(NotedeskFormsTest, TheFileOpenFormReadsTheFolderAgainEachTimeItIsShown) {
  Form& frmOpen = form("frmOpen");
  auto& fileMain = *frmOpen.find<FileList>("fileMain");
  const auto files = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < fileMain.listCount(); ++i) out.push_back(fileMain.list(i));
    return out;
  };
  // Town.TUN, twice.tun, zfresh.tun: pick twice.tun.
  openMenuEntry('F', "o", {keys::altKey('F'), keys::kDown, keys::kEsc});
  ASSERT_EQ(fileMain.list(fileMain.selectedIndex()), "twice.tun");
  // This name sorts to the front and moves twice.tun from index 1 to index 2. A selection kept by
  // its index would then stand on Town.TUN.
  copyFixture("fresh.tun", music() / "added.tun");
  fs::remove(music() / "zfresh.tun");
  fs::create_directory(music() / "NewSub");
  openMenuEntry('F', "o", {keys::kEsc});
  EXPECT_EQ(files(), (std::vector<std::string>{"added.tun", "Town.TUN", "twice.tun"}));
  EXPECT_EQ(fileMain.list(fileMain.selectedIndex()), "twice.tun");  // kept by name, at a new place
  EXPECT_EQ(frmOpen.find<DirList>("dirMain")->path(), music().string());
  const auto& dirMain = *frmOpen.find<DirList>("dirMain");
  bool newSubListed = false;
  for (int i = 0; i < dirMain.listCount(); ++i) newSubListed = newSubListed || dirMain.list(i) == "NewSub";
  EXPECT_TRUE(newSubListed);
  // The selected file removed: nothing is selected; picking goes on as usual.
  fs::remove(music() / "twice.tun");
  openMenuEntry('F', "o", {keys::kEsc});
  EXPECT_EQ(files(), (std::vector<std::string>{"added.tun", "Town.TUN"}));
  EXPECT_EQ(fileMain.selectedIndex(), -1);
}

TEST_F(NotedeskFormsTest, NamesInUtf8ShowInCp437GlyphsAndOpenByTheirRealNames) {
  const fs::path dir = root_ / "Names";
  fs::create_directory(dir);
  // The byte \xff cannot occur in UTF-8, so that name is shown byte for byte. The accented e has a
  // place in CP437 and becomes one byte, while the third name starts with a character that CP437
  // lacks and shows a question mark. The cases stand in the order of the file list, which the loop
  // over k below relies on.
  const struct {
    std::string name;
    std::string shown;
    const char* title;
  } cases[] = {
      {"bad-\xff.tun", "bad-\xff.tun", "Bytes"},
      {"Caf\xc3\xa9.tun", "Caf\x82.tun", "Cafe"},
      {"\xe6\xad\x8c.tun", "?.tun", "Song"},
  };
  for (const auto& c : cases) melotar::testing::writeFile(dir / c.name, std::string("; $TITLE ") + c.title + "\r\n");
  form("frmOpen").find<DirList>("dirMain")->setPath(dir.string());
  openMenuEntry('F', "o", {});  // the form stays up while the script has no key for it
  for (const auto& c : cases) EXPECT_TRUE(screenShows(c.shown)) << c.shown << "\n" << screen_.pageUtf8();
  keys({keys::kEsc});
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(cases[k].title);
    // The form remembers its last selection, so Home is needed before counting: from there, k
    // presses of Down reach case k. The title then proves that the right file was opened, which
    // could not work from the shown name, as a question mark does not lead back to the real one.
    terminal_.pushKeys({keys::altKey('F'), "o", keys::altKey('F'), keys::kHome});
    for (std::size_t down = 0; down < k; ++down) terminal_.pushKey(keys::kDown);
    terminal_.pushKey(keys::altKey('O'));
    app_.runUntilIdle();
    EXPECT_EQ(form("frmOpen").find<Label>("lblFile")->caption(), cases[k].name);  // the real name
    EXPECT_EQ(main<Label>("lblMusicTitle").caption(), cases[k].title);
  }
}

TEST_F(NotedeskFormsTest, LoadingTwiceGivesTheSameListAndANewFileReplacesIt) {
  LoadCollectionIntoList(desk_, (music() / "Town.TUN").string());
  LoadCollectionIntoList(desk_, (music() / "Town.TUN").string());
  EXPECT_EQ(listEntries().size(), 3u);
  EXPECT_EQ(main<ListBox>("lstSongs").tag(), " 3");
  LoadCollectionIntoList(desk_, (music() / "twice").string());
  EXPECT_EQ(listEntries(), (std::vector<std::string>{" 1. Second", " 2. First", " 3. Second again"}));
  EXPECT_EQ(desk_.entrySongNumbers, (std::vector<int>{2, 1, 2}));
  // A collection without titles and a title line empties the list but keeps the title.
  LoadCollectionIntoList(desk_, (music() / "zfresh.tun").string());
  EXPECT_TRUE(listEntries().empty());
  EXPECT_EQ(main<ListBox>("lstSongs").tag(), " 0");
  EXPECT_EQ(main<Label>("lblMusicTitle").caption(), "Fresh Set");
  copyFixture("empty-title.tun", music() / "untitled.tun");
  LoadCollectionIntoList(desk_, (music() / "untitled").string());
  EXPECT_EQ(main<Label>("lblMusicTitle").caption(), "Fresh Set");
}

TEST_F(NotedeskFormsTest, OkInADirectoryWithoutFilesFailsWithAMessageAndKeepsTheList) {
  openAndConfirm();
  form("frmOpen").find<DirList>("dirMain")->setPath(empty().string());
  EXPECT_EQ(form("frmOpen").find<Label>("lblFile")->caption(), "");
  // The message box stays up while the script has no key for it.
  openMenuEntry('F', "o", {keys::altKey('O')});
  EXPECT_TRUE(screenShows("Error in program!"));
  keys({keys::kEnter});
  EXPECT_FALSE(screenShows("Error in program!"));
  // The path stays that of the songs listed.
  EXPECT_EQ(desk_.collectionPath, (music() / "Town.TUN").string());
  EXPECT_EQ(listEntries().size(), 3u);
  EXPECT_EQ(main<ListBox>("lstSongs").tag(), " 3");
  EXPECT_EQ(main<Label>("lblMusicTitle").caption(), "Town");
}

TEST_F(NotedeskFormsTest, AnyNameOpensFromTheOpenForm) {
  const fs::path dir = root_ / "Odd";
  fs::create_directory(dir);
  // Listed in this order; each file's title names it.
  const std::vector<std::string> names = {"a\"b.tun", "b,c.tun", "c\"d,e\".tun",
                                          "\xc3\x89p\xc3\xa9"
                                          "e.tun"};
  for (std::size_t k = 0; k < names.size(); ++k) {
    melotar::testing::writeFile(dir / names[k], "; $TITLE Set " + std::to_string(k) + "\r\n");
  }
  form("frmOpen").find<DirList>("dirMain")->setPath(dir.string());
  for (std::size_t k = 0; k < names.size(); ++k) {
    SCOPED_TRACE(names[k]);
    terminal_.pushKeys({keys::altKey('F'), "o", keys::altKey('F'), keys::kHome});
    for (std::size_t down = 0; down < k; ++down) terminal_.pushKey(keys::kDown);
    terminal_.pushKey(keys::altKey('O'));
    app_.runUntilIdle();
    EXPECT_FALSE(screenShows("Error in program!"));
    EXPECT_EQ(desk_.collectionPath, (dir / names[k]).string());
    EXPECT_EQ(main<Label>("lblMusicTitle").caption(), "Set " + std::to_string(k));
  }
}

TEST_F(NotedeskFormsTest, AUtf8MemberNameShowsByTheScreensRuleForNames) {
  BoardSpec board{"Hall", {ObjectSpec{5, 5, "@organ\r#play cdefgab\r", std::nullopt}}, "", 0};
  const std::string world = WorldWriter(WorldFormat::Zzt).write("", {board});
  const std::string utf8Name =
      "\xc3\x89p\xc3\xa9"
      "e_\xe4\xb8\x96\xe7\x95\x8c.ZZT";
  melotar::testing::WriteZip(root_ / "u.zip", {{utf8Name, world}}, /*utf8=*/true);
  melotar::testing::WriteZip(root_ / "one.zip", {{utf8Name, world}}, /*utf8=*/true);
  LoadCollectionIntoList(desk_, (root_ / "u.zip").string());
  // The letters CP437 has as theirs, a stand-in for the two it lacks.
  const std::string shown =
      "\x90p\x82"
      "e_??";
  EXPECT_EQ(listEntries(), (std::vector<std::string>{" 1. " + shown + ": Hall: organ"}));
  // A world without a name of its own is titled by its file's name, so.
  LoadCollectionIntoList(desk_, (root_ / "one.zip" / utf8Name).string());
  EXPECT_EQ(main<Label>("lblMusicTitle").caption(), shown);
}

TEST_F(NotedeskFormsTest, AWorldsEntryKeepsItsObjectWholeInTheList) {
  // Ten songs on a board of a long title: from " 10. " on the entry is longer
  // than the list's 52 cells, and the board's part gives way.
  BoardSpec hall{std::string(40, 'B'), {}, "", 0};
  for (int k = 0; k < 10; ++k) {
    hall.objects.push_back(
        ObjectSpec{k + 2, 3, "@organ" + std::to_string(k) + "\r\r\r\r\r\r#play cdefgab\r", std::nullopt});
  }
  melotar::testing::writeFile(root_ / "hall.zzt", WorldWriter(WorldFormat::Zzt).write("HALL", {hall}));
  LoadCollectionIntoList(desk_, (root_ / "hall.zzt").string());
  const std::vector<std::string> entries = listEntries();
  ASSERT_EQ(entries.size(), 10u);
  EXPECT_EQ(entries[0], " 1. " + std::string(40, 'B') + ": organ0");
  EXPECT_EQ(entries[9], " 10. " + std::string(38, 'B') + "~: organ9");
  EXPECT_EQ(entries[9].size(), 52u);
}

TEST_F(NotedeskFormsTest, WhatALoadSkipsOrFailsOnIsNamedWithWhy) {
  const fs::path dir = root_ / "Worlds";
  fs::create_directory(dir);
  const auto world = [](bool music) {
    BoardSpec board{"Hall", {}, "", 0};
    board.objects.push_back(ObjectSpec{5, 5, music ? "@organ\r#play cdefgab\r" : "@guard\r#end\r", std::nullopt});
    return WorldWriter(WorldFormat::Zzt).write("W", {board});
  };
  // Listed in this order.
  melotar::testing::writeFile(dir / "a-silent.zzt", world(false));
  melotar::testing::WriteZip(dir / "b-empty.zip", {{"readme.txt", "no world"}});
  std::string padding;
  for (int k = 0; k < 3000; ++k) padding += std::to_string(k * 7919 % 10007);
  melotar::testing::WriteZip(dir / "c-mixed.zip", {{"BAD.ZZT", world(true) + padding}, {"GOOD.ZZT", world(true)}});
  std::string zip = melotar::testing::readFile(dir / "c-mixed.zip");
  const std::size_t data = zip.find("BAD.ZZT") + 200;
  for (std::size_t k = data; k < data + 40; ++k) zip[k] = static_cast<char>(zip[k] ^ 0x5a);
  melotar::testing::writeFile(dir / "c-mixed.zip", zip);
  const struct {
    const char* name;
    std::vector<std::string> shown;  // rows of the box
    std::size_t entries;             // listed after the box
  } cases[] = {
      {"a world without music", {"Nothing to list:", "a-silent.zzt holds no music."}, 0},
      {"an empty ZIP", {"Error in program!", "b-empty.zip: no ZZT or Super ZZT world in it"}, 3},  // kept
      {"a damaged member", {"Left out of c-mixed.zip:", "BAD.ZZT: "}, 1},
  };
  form("frmOpen").find<DirList>("dirMain")->setPath(dir.string());
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].name);
    LoadCollectionIntoList(desk_, (music() / "Town.TUN").string());
    terminal_.pushKeys({keys::altKey('F'), "o", keys::altKey('F'), keys::kHome});
    for (std::size_t down = 0; down < k; ++down) terminal_.pushKey(keys::kDown);
    terminal_.pushKey(keys::altKey('O'));
    app_.runUntilIdle();  // the box stays up while the script has no key for it
    for (const std::string& row : cases[k].shown) EXPECT_TRUE(screenShows(row)) << row << "\n" << screen_.pageUtf8();
    keys({keys::kEnter});
    EXPECT_FALSE(screenShows(cases[k].shown.front()));
    EXPECT_EQ(listEntries().size(), cases[k].entries);
  }
}

TEST_F(NotedeskFormsTest, AFileThatCannotBeReadIsNamedWithWhy) {
  openAndConfirm();
  form("frmOpen").find<DirList>("dirMain")->setPath(empty().string());
  openMenuEntry('F', "o", {keys::altKey('O')});
  EXPECT_TRUE(screenShows("Error in program!"));
  EXPECT_TRUE(screenShows(".tun: File not found")) << screen_.pageUtf8();
  keys({keys::kEnter});
}

// What stands under the hand-off name before File > Open, then Ok or Cancel:
// what is left there afterwards, what was loaded and what the user is told.
// Only a regular file is ever read or deleted; a link is replaced by Ok and
// never followed; a directory or a FIFO stays, and opening a FIFO must not
// wait for a writer. The stale file and the link's target both name
// twice.tun, so following the link or reading a non-file shows "Pair".
TEST_F(NotedeskFormsTest, WhatStandsUnderTheHandOffName) {
  enum class Before { EmptyDirectory, Fifo, Symlink, RegularFile };
  enum class Left { Nothing, EmptyDirectory, Fifo, Symlink };
  struct Case {
    const char* name;
    Before before;
    bool ok;
    Left left;
    const char* title;    // lblMusicTitle afterwards
    const char* message;  // shown after Ok, or nullptr
  };
  const Case cases[] = {
      {"empty directory, Ok", Before::EmptyDirectory, true, Left::EmptyDirectory, "", "is a directory,"},
      {"empty directory, Cancel", Before::EmptyDirectory, false, Left::EmptyDirectory, "", nullptr},
      {"FIFO, Ok", Before::Fifo, true, Left::Fifo, "", "is a FIFO,"},
      {"FIFO, Cancel", Before::Fifo, false, Left::Fifo, "", nullptr},
      {"symbolic link, Ok", Before::Symlink, true, Left::Nothing, "Town", nullptr},
      {"symbolic link, Cancel", Before::Symlink, false, Left::Symlink, "", nullptr},
      {"regular file, Ok", Before::RegularFile, true, Left::Nothing, "Town", nullptr},
      // The main form tells Ok from Cancel only by the file: a stale one is taken.
      {"regular file, Cancel", Before::RegularFile, false, Left::Nothing, "Pair", nullptr},
  };
  const std::string stale = "\"" + (music() / "twice.tun").string() + "\"\r\n";
  const fs::path target = root_ / "target.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the title of the round before, so that "Town" or "Pair" can only come from this
    // round.
    main<Label>("lblMusicTitle").setCaption("");
    // The round before may have left a directory, a FIFO or a link here. On a link, remove_all
    // deletes the link itself and not its target.
    fs::remove_all(handOffFile());
    melotar::testing::writeFile(target, stale);
    switch (c.before) {
      case Before::EmptyDirectory: fs::create_directory(handOffFile()); break;
      case Before::Fifo: ASSERT_EQ(::mkfifo(handOffFile().c_str(), 0600), 0); break;
      case Before::Symlink: fs::create_symlink(target, handOffFile()); break;
      case Before::RegularFile: melotar::testing::writeFile(handOffFile(), stale); break;
    }
    openMenuEntry('F', "o", {c.ok ? keys::altKey('O') : std::string(keys::kEsc)});
    // The message box waits for a key, and Enter closes it. Left open, it would take the keys
    // meant for the next round.
    if (c.message) {
      EXPECT_TRUE(screenShows(c.message)) << screen_.pageUtf8();
      keys({keys::kEnter});
    }
    EXPECT_FALSE(screenShows("left it alone"));
    EXPECT_FALSE(form("frmOpen").visible());
    EXPECT_EQ(main<Label>("lblMusicTitle").caption(), c.title);
    EXPECT_EQ(melotar::testing::readFile(target), stale);
    // symlink_status looks at the name itself. The plain status would follow a link and describe
    // target.txt, so a link left in place would look like a regular file.
    const auto status = fs::symlink_status(handOffFile());
    switch (c.left) {
      case Left::Nothing: EXPECT_FALSE(fs::exists(status)); break;
      case Left::EmptyDirectory:
        EXPECT_TRUE(fs::is_directory(status));
        EXPECT_TRUE(fs::is_empty(handOffFile()));
        break;
      case Left::Fifo: EXPECT_TRUE(fs::is_fifo(status)); break;
      case Left::Symlink: EXPECT_EQ(fs::read_symlink(handOffFile()), target); break;
    }
    // No temporary name of the write stays behind.
    for (const auto& entry : fs::directory_iterator(root_)) {
      EXPECT_EQ(entry.path().filename().string().rfind("lala.tmp.", 0), std::string::npos) << entry.path();
    }
  }
  fs::remove_all(handOffFile());
}

// A folder that cannot be written: the hand-off file goes to the fallback
// folder and the main form reads it from there.
TEST_F(NotedeskFormsTest, AnUnwritableFolderHandsOffThroughTheFallbackFolder) {
  const fs::path locked = root_ / "Locked";
  const fs::path fallback = root_ / "Runtime";
  fs::create_directories(locked);
  fs::create_directories(fallback);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(locked.c_str(), W_OK) == 0) GTEST_SKIP() << "permission bits do not stop this user (root)";
  desk_.handOff = HandOffPlace(locked / "lala.tmp", {root_ / "Missing", fallback});
  openAndConfirm();
  EXPECT_FALSE(screenShows("Error in program!"));
  EXPECT_EQ(main<Label>("lblMusicTitle").caption(), "Town");
  EXPECT_TRUE(fs::is_empty(locked));
  EXPECT_TRUE(fs::is_empty(fallback));
}

TEST_F(NotedeskFormsTest, SaveSaveAsAndOptionsDoNothing) {
  // With a collection loaded, the screen and the list have contents that an entry which did act
  // could change.
  openAndConfirm();
  const auto before = screen_.pageText();
  const auto entries = listEntries();
  openMenuEntry('F', "s");
  openMenuEntry('F', "a");
  keys({keys::altKey('O')});
  keys({keys::kEsc});  // closes the menu bar, should it still be active
  EXPECT_EQ(screen_.pageText(), before);
  EXPECT_EQ(listEntries(), entries);
  EXPECT_EQ(app_.activeForm(), frmMain_);
  EXPECT_TRUE(tones_.calls().empty());
  // The two entries are Music and Empty from SetUp, so neither a saved file nor a hand-off file
  // has appeared beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator{}), 2);
}

TEST_F(NotedeskFormsTest, AboutShowsAndEscDoesNotCloseIt) {
  openMenuEntry('H', "a", {keys::kEsc});
  Form& frmAbout = form("frmAbout");
  EXPECT_TRUE(frmAbout.visible());
  EXPECT_TRUE(screenShows("Notedesk"));
  // Kept to compare with the last showing. In between, the form is closed once with Alt+O and once
  // with Enter, and neither may change what it shows the next time.
  const auto shown = screen_.pageText();
  keys({keys::altKey('O')});
  EXPECT_FALSE(frmAbout.visible());
  openMenuEntry('H', "a", {keys::kEnter});
  EXPECT_FALSE(frmAbout.visible());
  openMenuEntry('H', "a");
  EXPECT_EQ(screen_.pageText(), shown);
}

TEST_F(NotedeskFormsTest, PlayPlaysTheSongItsTitleLineNamesAndKeepsTheLastLine) {
  LoadCollectionIntoList(desk_, (music() / "Town.TUN").string());
  main<ListBox>("lstSongs").setSelectedIndex(1);  // " 2. Evening walk", song 12
  main<CommandButton>("cmdPlay").click();
  EXPECT_EQ(tones_.musicStrings(), (std::vector<std::string>{"MF L11 O3c", "MF L11 O3e", "MF L11 O3g", "MF L11 O3c",
                                                             "MF L38 O4c", "MF L38 O3c"}));
  EXPECT_EQ(main<Label>("lblPlaying").caption(), "+c-c");
  // The last strike was c: its bar shows three cells, e (three strikes ago) none.
  Form& frmVmu = form("frmVmu");
  EXPECT_EQ(frmVmu.findControl("lblVMU", 2)->caption(), "\xB2\r\xB2\r\xB2\r");
  EXPECT_EQ(frmVmu.findControl("lblVMU", 4)->caption(), "");
  EXPECT_EQ(frmVmu.findControl("LBLVMU", 2)->tag(), "\xB2\r\xB2\r\xB2\r");
}

TEST_F(NotedeskFormsTest, DoubleClickOnAnEntryPlaysIt) {
  LoadCollectionIntoList(desk_, (music() / "Town.TUN").string());
  keys({keys::kTab, keys::kTab});  // txtPlayLine -> cmdTestLine -> lstSongs
  ASSERT_EQ(frmMain_->focused(), frmMain_->findControl("lstSongs"));
  keys({keys::kEnd, keys::kEnter});
  EXPECT_EQ(tones_.musicStrings(), (std::vector<std::string>{"MF L38 O3g", "MF L38 O3g", "MF L38 O3g"}));
  EXPECT_EQ(main<Label>("lblPlaying").caption(), "ggg");
}

TEST_F(NotedeskFormsTest, PlayWithoutCollectionOrSelectionDoesNothing) {
  main<Label>("lblPlaying").setCaption("before");
  main<CommandButton>("cmdPlay").click();
  LoadCollectionIntoList(desk_, (music() / "Town.TUN").string());
  main<CommandButton>("cmdPlay").click();  // no entry selected
  EXPECT_TRUE(tones_.calls().empty());
  EXPECT_EQ(main<Label>("lblPlaying").caption(), "before");
}

TEST_F(NotedeskFormsTest, PlayAfterTheFileChangedUnderItSaysWhyAndKeepsTheList) {
  const fs::path town = music() / "Town.TUN";
  const struct {
    const char* name;
    std::function<void()> change;
    const char* why;
  } cases[] = {
      {"deleted", [&] { fs::remove(town); }, "File not found"},
      {"a directory now",
       [&] {
         fs::remove(town);
         fs::create_directory(town);
       },
       "Path/File access error"},
      {"a FIFO now",
       [&] {
         fs::remove_all(town);
         ASSERT_EQ(::mkfifo(town.c_str(), 0600), 0);
       },
       "Path/File access error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(town);
    copyFixture("titled.tun", town);
    LoadCollectionIntoList(desk_, town.string());
    const auto entries = listEntries();
    main<ListBox>("lstSongs").setSelectedIndex(0);
    main<Label>("lblPlaying").setCaption("before");
    c.change();
    keys({keys::altKey('P')});
    EXPECT_TRUE(screenShows("Can't play Town.TUN: " + std::string(c.why) + ".")) << screen_.pageUtf8();
    keys({keys::kEnter});
    EXPECT_FALSE(screenShows("Can't play"));
    EXPECT_TRUE(tones_.calls().empty());
    EXPECT_EQ(main<Label>("lblPlaying").caption(), "before");
    EXPECT_EQ(listEntries(), entries);
  }
  fs::remove_all(town);
}

TEST_F(NotedeskFormsTest, TestPlaysTheFieldAsTyped) {
  // The keys reach the field because it has the focus from the start. The capital stays in the
  // text and in lblPlaying, while the player turns it into a small c for the tone output.
  keys({"C", "d", "e"});
  EXPECT_EQ(main<TextBox>("txtPlayLine").text(), "Cde");
  keys({keys::altKey('T')});
  EXPECT_EQ(main<Label>("lblPlaying").caption(), "Cde");
  EXPECT_EQ(tones_.musicStrings(), (std::vector<std::string>{"MF L38 O3c", "MF L38 O3d", "MF L38 O3e"}));
  tones_.clearCalls();
  // An empty line still replaces the "Cde" in the label, but it sends nothing to the tone output.
  main<TextBox>("txtPlayLine").setText("");
  main<CommandButton>("cmdTestLine").click();
  EXPECT_EQ(main<Label>("lblPlaying").caption(), "");
  EXPECT_TRUE(tones_.calls().empty());
}

TEST_F(NotedeskFormsTest, ALineTheToneOutputRefusesEndsThereButOtherErrorsGoOn) {
  keys({"c", "d", "e"});
  tones_.failOnMusic("MF L38 O3d");
  keys({keys::altKey('T')});
  // The refused d is on record because it was tried; e is missing because the line ended there. No
  // error came out of the run, unlike in the second half of the test.
  EXPECT_EQ(tones_.musicStrings(), (std::vector<std::string>{"MF L38 O3c", "MF L38 O3d"}));
  // The field still holds "cde", so now its first note fails, with a device error. The click is
  // called directly, so the exception passes through it to the catch below instead of going
  // through the event loop.
  tones_.failOnMusic("MF L38 O3c", err::kDeviceIoError);
  try {
    main<CommandButton>("cmdTestLine").click();
    ADD_FAILURE() << "the device error was swallowed";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kDeviceIoError);
  }
}

TEST_F(NotedeskFormsTest, ClockShowsTheTimeOnceASecond) {
  Control& lblTime = *form("frmVmu").findControl("lblTime");
  EXPECT_EQ(lblTime.caption(), "");
  // The manual clock moves only when told to, so the label stays empty until this full second has
  // passed. The time shown comes from secondsSinceMidnight, which SetUp fixed; that is why it
  // reads 05 and not 06.
  clock_.advance(std::chrono::milliseconds(1000));
  app_.runUntilIdle();
  EXPECT_EQ(lblTime.caption(), "14:10:05");
  EXPECT_TRUE(screenShows("14:10:05"));
}

TEST_F(NotedeskFormsTest, ExitEndsTheProgram) {
  EXPECT_FALSE(app_.quitting());
  openMenuEntry('F', "x");
  EXPECT_TRUE(app_.quitting());
}

TEST(FormatTimeOfDayTest, RoundsToTheNearestSecond) {
  EXPECT_EQ(FormatTimeOfDay(0), "00:00:00");
  EXPECT_EQ(FormatTimeOfDay(3600 * 9 + 60 * 5 + 7.4), "09:05:07");
  EXPECT_EQ(FormatTimeOfDay(3600 * 9 + 60 * 5 + 7.5), "09:05:08");
  // 86399.7 rounds to 86400, a full day, which has to wrap to midnight and not show as 24:00:00.
  EXPECT_EQ(FormatTimeOfDay(86399.7), "00:00:00");
}

}  // namespace
}  // namespace melotar::notedesk

namespace melotar::notedesk {
namespace {

// notedesk playing on a virtual clock: the waits of the tone output run the
// ticks at once, and the watch sees the scripted keys as they come.
class NotedeskPlayingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frmMain_ = &BuildNotedesk(desk_);
    terminal_.setIdleLimit(1000);
    frmMain_->show();
    app_.runUntilIdle();
  }
  forms::Label& lblPlaying() { return *desk_.forms.lblPlaying; }
  std::string vmuBars() {
    std::string bars;
    for (const forms::Label* bar : desk_.forms.frmVmu.lblVMU) bars += bar->caption();
    return bars;
  }

  TextScreen screen_;
  MemoryTerminal terminal_;
  forms::ManualClock clock_;
  forms::Application app_{terminal_, screen_, clock_.eventClock()};
  VirtualClockSpeaker speaker_;
  QueuedToneOutput tones_{speaker_};
  NotedeskState desk_{app_, tones_};
  forms::Form* frmMain_ = nullptr;
};

TEST_F(NotedeskPlayingTest, EscStopsATestLineAtOnceAndOtherKeysWaitTheirTurn) {
  // Five whole notes: ten seconds of music.
  desk_.forms.txtPlayLine->setText("wcdefg");
  terminal_.pushKeys({keys::altKey('T'), keys::altKey('F'), keys::kEsc});
  app_.runUntilIdle();
  // The Esc was seen within the first watch: no more than a tenth of a second
  // of the first note sounded.
  EXPECT_LT(speaker_.elapsedTicks(), 59);
  EXPECT_EQ(tones_.queuedEntries(), 0);
  EXPECT_FALSE(tones_.playing());
  EXPECT_EQ(lblPlaying().caption(), "");
  EXPECT_EQ(vmuBars(), "");
  // Alt+F, pressed while the line played, opened the menu afterwards.
  EXPECT_TRUE(frmMain_->menuBar().active());
}

TEST_F(NotedeskPlayingTest, PlusAndMinusStepTheLevelWhilePlayingAndWhereNoFieldTakesThem) {
  desk_.forms.txtPlayLine->setText("wcdefg");
  terminal_.pushKeys({keys::altKey('T'), "-", "-", "-", "+", keys::kEsc});
  app_.runUntilIdle();
  EXPECT_EQ(desk_.volume.percent(), 80);
  EXPECT_EQ(desk_.forms.lblVolume->caption(), "Volume 80%");
  // Not typed into the field afterwards.
  EXPECT_EQ(desk_.forms.txtPlayLine->text(), "wcdefg");
  // It goes after two seconds.
  clock_.advance(std::chrono::milliseconds(2000));
  app_.runUntilIdle();
  EXPECT_EQ(desk_.forms.lblVolume->caption(), "");

  // Idle, in the test field they are typed; on a button they step the level.
  desk_.forms.txtPlayLine->setText("");
  frmMain_->setFocus(desk_.forms.txtPlayLine);
  terminal_.pushKeys({"+", "c", "-"});
  app_.runUntilIdle();
  EXPECT_EQ(desk_.forms.txtPlayLine->text(), "+c-");
  EXPECT_EQ(desk_.volume.percent(), 80);
  terminal_.pushKeys({keys::kTab, "="});  // to the Test button
  app_.runUntilIdle();
  EXPECT_EQ(desk_.volume.percent(), 90);
}

TEST_F(NotedeskPlayingTest, ThePlayingSongShowsHowLongItHasPlayed) {
  melotar::testing::TempDirectory dir;
  // Twelve lines of eight quarter notes at tempo 120.
  std::string tun = "; $TITLE Long\r\n; $SONG 1\r\n";
  for (int k = 0; k < 12; ++k) tun += "t120qcdefgabc\r\n";
  tun += "; $SONG ENDS\r\n; $SONG TITLE 1 Long one\r\n";
  melotar::testing::writeFile(dir.path() / "long.tun", tun);
  LoadCollectionIntoList(desk_, (dir.path() / "long.tun").string());
  ASSERT_EQ(desk_.forms.lstSongs->listCount(), 1);
  terminal_.setIdleLimit(0);  // the playing looks at the keys every 20 ms for half a minute
  desk_.forms.lstSongs->setSelectedIndex(0);
  EXPECT_EQ(frmMain_->find<Label>("lblSongTime")->caption(), "");
  terminal_.pushKeys({keys::altKey('P')});
  app_.runUntilIdle();
  // The label shows the whole seconds of the clock the song played on.
  const auto played = std::chrono::duration<double>(ticksToMicroseconds(speaker_.elapsedTicks())).count();
  ASSERT_GT(played, 30.0);
  // And how long the song plays, timed before it starts by notedesk's own
  // line player: what the clock then ran.
  FileBytes file((dir.path() / "long.tun").string());
  const double total = NotedeskSongSeconds(file, 1);
  EXPECT_NEAR(total, played, 0.1);
  EXPECT_EQ(frmMain_->find<Label>("lblSongTime")->caption(),
            "Time " + MinutesAndSeconds(played) + " / " + MinutesAndSeconds(total));
}

TEST_F(NotedeskPlayingTest, WithoutEscTheLinePlaysToItsEndBeforeAnyKeyActs) {
  desk_.forms.txtPlayLine->setText("qcd");
  terminal_.pushKeys({keys::altKey('T'), keys::altKey('F')});
  app_.runUntilIdle();
  // Two quarter notes at tempo 120, 0.4 s each: the line returns as the last
  // one nearly ends.
  EXPECT_GE(ticksToMicroseconds(speaker_.elapsedTicks()), std::chrono::milliseconds(750));
  EXPECT_EQ(lblPlaying().caption(), "qcd");
  EXPECT_TRUE(frmMain_->menuBar().active());
}

}  // namespace
}  // namespace melotar::notedesk
