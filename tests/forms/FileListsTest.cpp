// Directory and file lists on a temporary directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "common/RunTimeError.h"
#include "support/TempDirectory.h"

namespace melotar::forms::testing {
namespace {

namespace fs = std::filesystem;

// Builds a small tree and a form whose directory list passes its path on to the file list. The
// handlers log to events, so a test can check which ones fired and in what order. The members
// depend on the order of declaration: root needs tempDirectory, and both lists need form.
class FileLists : public FormsTest {
 protected:
  melotar::testing::TempDirectory tempDirectory;
  fs::path root = tempDirectory.path();
  Form& form = makeForm("frmOpen", {4, 23, 17, 37});
  DirList& dirMain = form.add<DirList>("dirMain", {3, 0, 9, 17});
  FileList& fileMain = form.add<FileList>("fileMain", {3, 18, 9, 17});
  std::vector<std::string> events;

  void SetUp() override {
    fs::create_directories(root / "Music" / "deep");
    fs::create_directories(root / "alpha");
    fs::create_directories(root / ".git");
    // This directory's name fits the file pattern, so it shows whether the file list goes by kind
    // as well as by name.
    fs::create_directories(root / "folder.tun");
    // The names mix letter cases and add a hidden file, a near miss of the pattern (tune.tuna) and
    // a file one level down.
    for (const char* name : {"b.TUN", "A.tun", "c.txt", ".hidden.tun", "readonly.Tun", "tune.tuna", "Music/x.tun"}) {
      std::ofstream(root / name) << "; $TITLE x\r\n";
    }
    fs::permissions(root / "readonly.Tun", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fileMain.setPattern("*.TUN");
    // The entry is logged before the path is passed on, which is why "dir change" stands ahead of
    // "file path change" in the log.
    dirMain.onChange = [this] {
      events.push_back("dir change " + fs::path(dirMain.path()).filename().string());
      fileMain.setPath(dirMain.path());
    };
    fileMain.onPathChange = [this] { events.push_back("file path change"); };
    fileMain.onClick = [this] { events.push_back("file click " + fileMain.fileName()); };
  }
  std::vector<std::string> fileEntries() const {
    std::vector<std::string> names;
    for (int i = 0; i < fileMain.listCount(); ++i) names.push_back(fileMain.list(i));
    return names;
  }
  std::string rootPath() const { return root.generic_string(); }
};

// Setting the path on the directory list alone is enough, as the fixture's onChange hands it to
// the file list. Filling the list selects nothing, and a new pattern lists the directory afresh.
TEST_F(FileLists, PatternMatchesInAnyCaseAndHiddenFilesAndDirectoriesStayOut) {
  dirMain.setPath(rootPath());
  EXPECT_EQ(fileEntries(), (std::vector<std::string>{"A.tun", "b.TUN", "readonly.Tun"}));
  EXPECT_EQ(fileMain.selectedIndex(), -1);
  fileMain.setPattern("*.txt;*.TUNA");
  EXPECT_EQ(fileEntries(), (std::vector<std::string>{"c.txt", "tune.tuna"}));
  // The five are A.tun, b.TUN, c.txt, readonly.Tun and tune.tuna; the hidden file, the directory
  // folder.tun and Music/x.tun are not among them.
  fileMain.setPattern("*.*");
  EXPECT_EQ(fileEntries().size(), 5u);
}

// A pattern must fit the whole name, with "?" standing for exactly one character. Semicolons
// separate alternatives, and blanks after them do not count. "*.*" also takes a name without a
// dot, while an empty pattern takes nothing.
TEST_F(FileLists, PatternCases) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"town.tun", "*.TUN", true},  {"TOWN.TUN", "*.tun", true}, {"town.tune", "*.TUN", false},
      {"tun", "*.TUN", false},      {"a.b.tun", "*.tun", true},  {"x1.tun", "x?.tun", true},
      {"x12.tun", "x?.tun", false}, {"noext", "*.*", true},      {"a.txt", "*.tun; *.txt", true},
      {"a.tun", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileList::matches(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

// The list runs from "/" down through the parents to the current directory, then its
// subdirectories. For a root of /tmp/t the entries would start "/", "tmp", "t", and the current
// entry would be 2.
TEST_F(FileLists, DirectoryListShowsTheTreeAndVisibleSubdirectoriesSorted) {
  dirMain.setPath(rootPath());
  EXPECT_EQ(dirMain.path(), rootPath());
  const int current = dirMain.currentEntry();
  EXPECT_EQ(dirMain.list(0), "/");
  EXPECT_EQ(dirMain.list(current), root.filename().string());
  EXPECT_EQ(dirMain.entryPath(current), rootPath());
  // The entries up to the current one number current + 1, and three visible subdirectories follow;
  // .git is left out. Sorting ignores case, as byte order would put Music before alpha.
  ASSERT_EQ(dirMain.listCount(), current + 4);
  EXPECT_EQ(dirMain.list(current + 1), "alpha");
  EXPECT_EQ(dirMain.list(current + 2), "folder.tun");
  EXPECT_EQ(dirMain.list(current + 3), "Music");
  EXPECT_EQ(dirMain.entryPath(current + 3), rootPath() + "/Music");
  EXPECT_EQ(dirMain.selectedIndex(), current);
}

TEST_F(FileLists, PathChangesFireChangeThenPathChangeInOrder) {
  dirMain.setPath(rootPath());
  events.clear();
  dirMain.setPath(rootPath());  // the same path: no events
  EXPECT_TRUE(events.empty());
  // Selecting from code fires the click event too, so it is the first entry in the log below. The
  // selection also gives the later check for -1 something to clear.
  fileMain.setSelectedIndex(0);
  dirMain.setPath("Music");  // relative to the current path
  EXPECT_EQ(events, (std::vector<std::string>{"file click A.tun", "dir change Music", "file path change"}));
  EXPECT_EQ(fileMain.path(), rootPath() + "/Music");
  EXPECT_EQ(fileEntries(), (std::vector<std::string>{"x.tun"}));
  EXPECT_EQ(fileMain.selectedIndex(), -1);
  // The parent step is resolved, so path() returns the plain root and not a path ending in "..".
  dirMain.setPath("..");
  EXPECT_EQ(dirMain.path(), rootPath());
}

TEST_F(FileLists, EnterAndDoubleClickEnterADirectory) {
  dirMain.setPath(rootPath());
  form.show();
  dirMain.setFocus();
  // Drops what setting up has logged, so the comparison below sees only what Enter causes.
  events.clear();
  press(keys::kEnd);  // Music, the last entry
  press(keys::kEnter);
  EXPECT_EQ(dirMain.path(), rootPath() + "/Music");
  EXPECT_EQ(events, (std::vector<std::string>{"dir change Music", "file path change"}));
  // A double click on the parent's row goes back up.
  const Rect at = dirMain.screenRect();
  // The parent is the entry just above the current one; taking off topIndex turns its index into a
  // visible row. The click adds 1 to pass the top border.
  const int parentRow = dirMain.currentEntry() - 1 - dirMain.topIndex();
  click(at.top + 1 + parentRow, at.left + 2, true);
  EXPECT_EQ(dirMain.path(), rootPath());
}

TEST_F(FileLists, ClickAndDoubleClickOnAFileEntry) {
  dirMain.setPath(rootPath());
  int doubles = 0;
  fileMain.onDoubleClick = [&] { ++doubles; };
  form.show();
  events.clear();
  const Rect at = fileMain.screenRect();
  // Row at.top is the border and at.top + 1 shows A.tun, so this hits b.TUN. The double click
  // selects the entry first, which gives one click event, and then fires onDoubleClick once.
  click(at.top + 2, at.left + 2, true);
  EXPECT_EQ(events, (std::vector<std::string>{"file click b.TUN"}));
  EXPECT_EQ(doubles, 1);
}

TEST_F(FileLists, AMissingPathIsRefusedAndNothingChanges) {
  dirMain.setPath(rootPath());
  events.clear();
  // One path does not exist and the other is a file, not a directory; both are refused with the
  // same error number.
  for (const std::string& bad : {rootPath() + "/nothere", rootPath() + "/c.txt"}) {
    try {
      dirMain.setPath(bad);
      ADD_FAILURE() << bad;
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), err::kPathNotFound);
    }
    EXPECT_THROW(fileMain.setPath(bad), RunTimeError);
  }
  EXPECT_EQ(dirMain.path(), rootPath());
  EXPECT_EQ(fileMain.path(), rootPath());
  // A refused path must fail before any handler runs, or the two lists could end up on different
  // directories.
  EXPECT_TRUE(events.empty());
}

TEST_F(FileLists, EnteringADirectoryThatWentAwayLeavesTheListWhereItWas) {
  fs::create_directories(root / "locked");
  dirMain.setPath(rootPath());
  form.show();  // the form's loading reads the directory: remove it after that
  fs::remove(root / "locked");
  dirMain.setFocus();
  events.clear();
  // The list was read before the removal, so the name is still there to be found.
  int i = 0;
  while (dirMain.list(i) != "locked") ++i;
  dirMain.setSelectedIndex(i);
  events.clear();
  // Unlike setPath from code, entering by key lets no error out: the path stays, no event fires
  // and the list is read anew.
  press(keys::kEnter);
  EXPECT_EQ(dirMain.path(), rootPath());
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(dirMain.listCount(), dirMain.currentEntry() + 4);  // read again without it
}

// The root has no parent entry, so its own index is 0, and going up from it stays there.
TEST_F(FileLists, RootPathIsSlash) {
  dirMain.setPath("/");
  EXPECT_EQ(dirMain.path(), "/");
  EXPECT_EQ(dirMain.currentEntry(), 0);
  dirMain.setPath("/..");
  EXPECT_EQ(dirMain.path(), "/");
}

}  // namespace
}  // namespace melotar::forms::testing
