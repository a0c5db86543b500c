// Directory and file lists read their directory when their form loads, so a
// form shown for the first time lists what is there at that moment, not what
// was there when the program built it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "support/TempDirectory.h"

namespace melotar::forms::testing {
namespace {

namespace fs = std::filesystem;

// Sets the paths while the directory holds only "old" and b.tun. The tests add entries after that,
// which tells a list read at loading from one read when its path was set.
class FormLoadLists : public FormsTest {
 protected:
  melotar::testing::TempDirectory tempDirectory;
  fs::path root = tempDirectory.path();
  Form* form = nullptr;
  DirList* dirMain = nullptr;
  FileList* fileMain = nullptr;

  void SetUp() override {
    fs::create_directories(root / "old");
    std::ofstream(root / "b.tun") << "; $TITLE b\r\n";
    form = &makeForm("frmOpen", {4, 23, 17, 37});
    dirMain = &form->add<DirList>("dirMain", {3, 0, 9, 17});
    fileMain = &form->add<FileList>("fileMain", {3, 18, 9, 17});
    fileMain->setPattern("*.TUN");
    // No onChange handler links the two lists here, so each gets the path itself.
    dirMain->setPath(root.generic_string());
    fileMain->setPath(root.generic_string());
  }
  static std::vector<std::string> entries(const ListControl& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.listCount(); ++i) out.push_back(list.list(i));
    return out;
  }
};

TEST_F(FormLoadLists, FirstShowingListsWhatTheDirectoryHoldsThen) {
  std::ofstream(root / "a.tun") << "; $TITLE a\r\n";
  fs::create_directories(root / "new");
  std::vector<std::string> filesAtLoad;
  // Taking the entries inside onLoad shows that the lists are read before the handler runs, not
  // just by the time show returns.
  form->onLoad = [&] { filesAtLoad = entries(*fileMain); };
  form->show();
  EXPECT_EQ(filesAtLoad, (std::vector<std::string>{"a.tun", "b.tun"}));
  EXPECT_EQ(entries(*fileMain), (std::vector<std::string>{"a.tun", "b.tun"}));
  const auto dirs = entries(*dirMain);
  ASSERT_GE(dirs.size(), 2u);
  // Only the last two entries are compared, because the ones before them are the parents of the
  // temporary directory and depend on where it lies.
  EXPECT_EQ(std::vector<std::string>(dirs.end() - 2, dirs.end()), (std::vector<std::string>{"new", "old"}));
  EXPECT_EQ(dirMain->path(), root.generic_string());
}

TEST_F(FormLoadLists, ShowingAgainKeepsTheListsAndTheSelection) {
  form->show();
  fileMain->setSelectedIndex(0);
  form->hide();
  std::ofstream(root / "a.tun") << "; $TITLE a\r\n";
  form->show();
  EXPECT_EQ(entries(*fileMain), (std::vector<std::string>{"b.tun"}));
  EXPECT_EQ(fileMain->selectedIndex(), 0);
}

}  // namespace
}  // namespace melotar::forms::testing
