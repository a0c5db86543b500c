/*
 * Exercises the writing and taking of a hand-off file, a one-line file that carries a path between
 * two parties, against real files in a temporary directory. The fixture supplies that directory
 * and one fixed file name, so what a test plants, writes and takes all meet under the same name.
 * The tests look at the returned item as well as at what is left on disk, because taking the file
 * also consumes it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/RunTimeError.h"
#include "notedesk/HandOffFile.h"
#include "support/TempDirectory.h"

namespace melotar::notedesk {
namespace {

namespace fs = std::filesystem;

class HandOffFileTest : public ::testing::Test {
 protected:
  melotar::testing::TempDirectory tempDirectory_;
  // Initialized from tempDirectory_, so it must stay declared after it: members are built in
  // declaration order.
  fs::path dir_ = tempDirectory_.path();

  static std::string contents(const fs::path& file) { return melotar::testing::readFile(file); }
  static void write(const fs::path& file, const std::string& text) { melotar::testing::writeFile(file, text); }

  fs::path handOff() const { return dir_ / "lala.tmp"; }
};

TEST_F(HandOffFileTest, WritesOneQuotedLineWithCrLfReplacingAnOldFile) {
  write(handOff(), "\"/old/path.tun\"\r\nmore\r\n");
  WriteHandOffFile(handOff(), "/Music/Town.TUN");
  EXPECT_EQ(contents(handOff()), "\"/Music/Town.TUN\"\r\n");
  // Only the hand-off file is left: no temporary name stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

TEST_F(HandOffFileTest, ASymbolicLinkIsReplacedNotWrittenThrough) {
  const fs::path victim = dir_ / "victim.txt";
  write(victim, "precious");
  fs::create_symlink(victim, handOff());
  WriteHandOffFile(handOff(), "/a/b.tun");
  EXPECT_EQ(contents(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(handOff()));
  EXPECT_EQ(contents(handOff()), "\"/a/b.tun\"\r\n");
}

TEST_F(HandOffFileTest, UnwritableDirectoryRaisesARunTimeError) {
  // The parent folder is never created, so the write fails for root too, which permission bits
  // would not ensure.
  EXPECT_THROW(WriteHandOffFile(dir_ / "missing" / "lala.tmp", "/x.tun"), RunTimeError);
}

TEST_F(HandOffFileTest, TakeReadsTheFirstItemAndDeletesTheFile) {
  struct Case {
    std::string content;
    std::string item;
  };
  // Without quotes, a comma ends the item and the blanks around it are dropped; a missing end
  // quote lets the item run to the line end.
  const std::vector<Case> cases{
      {"\"/Music/Town.TUN\"\r\n", "/Music/Town.TUN"},
      {"\"/a, b/c.tun\"\r\n", "/a, b/c.tun"},  // a comma inside quotes belongs to the item
      {"  /plain/path.tun , rest\r\n", "/plain/path.tun"},
      {"\"/no/end/quote\r\n", "/no/end/quote"},
      {"\"\"\r\n", ""},
      {"\"/only/lf.tun\"\n", "/only/lf.tun"},
  };
  for (const auto& c : cases) {
    // Written anew for each case, since the take before deleted the file.
    write(handOff(), c.content);
    EXPECT_EQ(TakeHandOffFile(handOff()), c.item) << c.content;
    EXPECT_FALSE(fs::exists(handOff()));
  }
}

TEST_F(HandOffFileTest, RoundTripKeepsThePathWhateverItsName) {
  // The UTF-8 literal is split before "e_" because a hex escape would otherwise swallow the "e" as
  // another digit.
  for (const std::string path : {"/Dir With Blanks/Song File.tun", "/a\"b.zzt", "/b,c.tun", "/\"quoted\".tun",
                                 "/Music/\xc3\x89p\xc3\xa9"
                                 "e_\xe4\xb8\x96\xe7\x95\x8c.ZZT",
                                 "/line\nend.tun", "/cr\r\n.tun", "/ends in quote\"", "/ blank .tun "}) {
    WriteHandOffFile(handOff(), path);
    EXPECT_EQ(TakeHandOffFile(handOff()), path) << path;
  }
}

// No file gives nullopt, which stays distinct from the empty item that a quoted empty string
// gives.
TEST_F(HandOffFileTest, TakeWithoutAFileGivesNothing) { EXPECT_EQ(TakeHandOffFile(handOff()), std::nullopt); }

TEST_F(HandOffFileTest, FallbackFoldersAreTheRuntimeFolderThenTheTemporaryOne) {
  const fs::path temporary = fs::temp_directory_path();
  EXPECT_EQ(HandOffFallbackFolders("/run/user/1000"), (std::vector<fs::path>{"/run/user/1000", temporary}));
  // Unset, empty or relative: not a place to trust.
  for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    EXPECT_EQ(HandOffFallbackFolders(runtime), (std::vector<fs::path>{temporary})) << (runtime ? runtime : "unset");
  }
}

// A file of another user under the name is neither read nor deleted.
TEST_F(HandOffFileTest, AFileOfAnotherUserIsLeftAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  write(handOff(), "\"/planted.tun\"\r\n");
  ASSERT_EQ(::chown(handOff().c_str(), 65534, 65534), 0);
  EXPECT_EQ(TakeHandOffFile(handOff()), std::nullopt);
  EXPECT_EQ(contents(handOff()), "\"/planted.tun\"\r\n");
}

}  // namespace
}  // namespace melotar::notedesk
