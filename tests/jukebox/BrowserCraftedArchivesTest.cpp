// jukebox's browser on the crafted archives (tests/world/crafted_zips.py):
// what it counts inside each, what it says first, and the size it gives a
// member whose sizes stand in a data descriptor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "support/WorldWriter.h"
#include "terminal/Keys.h"

namespace melotar {
namespace {

using testing::countRow;
using testing::infoRow;
using testing::padded;

class BrowserCraftedArchivesTest : public testing::BrowserTest {
 protected:
  void SetUp() override {
    testing::BoardSpec hall{"Hall", {testing::ObjectSpec{10, 5, "@piano\r#play cdefgab\r", std::nullopt}}, "", 0};
    world_ = testing::WorldWriter(testing::WorldFormat::Zzt).write("HALL", {hall});
    testing::writeFile("world.zzt", world_);
    const std::string command = "python3 '" MELOTAR_SOURCE_DIR "/tests/world/crafted_zips.py' world.zzt .";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  std::string world_;
};

TEST_F(BrowserCraftedArchivesTest, EachArchiveListsItsWorldsAndSaysWhatItCannotRead) {
  struct Case {
    std::string archive;
    std::string count;   // the count row
    std::string notice;  // the start of the information row, "" for the first member's row
  };
  const std::vector<Case> cases = {
      {"zip64", "2 worlds in zip64.zip", ""},
      {"count", "3 worlds in count.zip", ""},
      {"descriptor", "2 worlds in descriptor.zip", ""},
      {"duplicate", "2 worlds in duplicate.zip", ""},
      // The archive's name gives way to the problem on a full row.
      {"link", "1 world in link.zip", "In l~: LINK.ZZT: a symbolic link"},
      {"special", "1 world in special.zip", "In special.~: DIR.ZZT/: a folder"},
      // Listing reads no data, so the member inside another is listed; the
      // walks that read (info, extract, the whole archive played) refuse it.
      {"overlap", "2 worlds in overlap.zip", ""},
      {"noworld", "0 worlds in noworld.zip", "In noworld.zip: no ZZT or Super ZZT world in it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    terminal.pushIdle();
    // The notice shows until the highlight moves; a member's row needs it moved.
    if (c.notice.empty()) terminal.pushKey(keys::kDown);
    terminal.pushKey(keys::kEsc);
    ChooseFile(screen, terminal, c.archive + ".zip");
    EXPECT_EQ(countRow(shown()), padded(c.count, 46));
    if (c.notice.empty()) {
      // The first member's row gives its size from the directory.
      EXPECT_NE(infoRow(shown()).find(std::to_string(world_.size()) + " bytes."), std::string::npos)
          << infoRow(shown());
    } else {
      EXPECT_EQ(infoRow(shown()).substr(0, c.notice.size()), c.notice) << infoRow(shown());
    }
  }
}

}  // namespace
}  // namespace melotar
