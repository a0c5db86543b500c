// The jukebox browser on directories that fight back: names with bytes of
// 128 and above, an unreadable directory, a symbolic link that loops.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "common/RunTimeError.h"
#include "music/SongLibrary.h"
#include "platform/TextFile.h"
#include "terminal/Keys.h"

namespace melotar {
namespace {

namespace fs = std::filesystem;
using testing::CurrentTempDirectory;

using testing::infoRow;
using testing::kDir;
using testing::padded;

class FaultsBrowserTest : public testing::BrowserTest {};

// Bytes compare as unsigned, as the file-open form's lists do: UTF-8 and
// CP437 letters come after the ASCII names, not before "A".
TEST_F(FaultsBrowserTest, NamesWithHighBytesSortAfterAsciiNames) {
  for (const char* name : {"\xC3\x9C"
                           "ber.tun",
                           "zeta.tun", "Alpha.tun", "\xFF\xFE.tun", "\xE6\x97\xA5.tun"}) {
    testing::writeFile(name, "x");
  }
  fs::create_directory("\xC3\xA9t\xC3\xA9");
  fs::create_directory("Bass");
  int tunCount = 0;
  const std::vector<std::string> expected = {".." + kDir,
                                             "Bass" + kDir,
                                             "\xC3\xA9t\xC3\xA9" + kDir,
                                             "Alpha.tun",
                                             "zeta.tun",
                                             "\xC3\x9C"
                                             "ber.tun",
                                             "\xE6\x97\xA5.tun",
                                             "\xFF\xFE.tun"};
  EXPECT_EQ(ListBrowserEntries(".", tunCount), expected);
  EXPECT_EQ(tunCount, 5);
}

TEST_F(FaultsBrowserTest, UnreadableDirectoryListsOnlyTheParentAndSaysWhy) {
  if (::geteuid() == 0)
    GTEST_SKIP()
        << "running as root: permission bits do not stop a listing (the e2e test drops to an unprivileged user)";
  fs::create_directory("Unread");
  testing::writeFile("Unread/hidden.tun", "x");
  fs::permissions("Unread", fs::perms::owner_exec);
  // The new listing's first poll finds no key, so it shows the notice.
  terminal.pushIdle();
  terminal.pushKeys({keys::kDown, keys::kEnter});
  terminal.pushIdle();
  terminal.pushKeys({keys::kEsc});
  EXPECT_EQ(ChooseFile(screen, terminal), "");
  EXPECT_EQ(fs::current_path().filename(), "Unread");
  EXPECT_EQ(infoRow(terminal.presented()), padded("Can't list this directory: Permission denied", 50));
  int tunCount = -1;
  std::error_code error;
  EXPECT_EQ(ListBrowserEntries(".", tunCount, &error), std::vector<std::string>{".." + kDir});
  EXPECT_EQ(tunCount, 0);
  EXPECT_TRUE(error);
}

TEST_F(FaultsBrowserTest, ReadableDirectoryReportsNoListingError) {
  testing::writeFile("a.tun", "x");
  int tunCount = 0;
  std::error_code error = std::make_error_code(std::errc::io_error);
  ListBrowserEntries(".", tunCount, &error);
  EXPECT_FALSE(error);
}

// A link to itself is listed as a file of unknown size; choosing it gives
// the name, and opening it is the run-time error for an inaccessible path.
TEST_F(FaultsBrowserTest, SymbolicLinkLoopIsAFileOfUnknownSizeThatCannotBeOpened) {
  fs::create_symlink("loop.tun", "loop.tun");
  fs::create_directory_symlink(".", "up");
  int tunCount = 0;
  EXPECT_EQ(ListBrowserEntries(".", tunCount), (std::vector<std::string>{".." + kDir, "up" + kDir, "loop.tun"}));
  EXPECT_EQ(choose({keys::kDown, keys::kDown, keys::kEnter}), "loop.tun");
  EXPECT_EQ(infoRow(terminal.presented()), padded("loop.tun: size unknown", 50));
  SongLibrary library;
  try {
    library.OpenLibrary(OpenCollectionFile("loop.tun"));
    ADD_FAILURE() << "a looping link opened";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kPathFileAccessError);
  }
}

}  // namespace
}  // namespace melotar
