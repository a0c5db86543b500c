// Directory listings on a temporary directory: which entries, their order,
// and what a directory that cannot be read reports.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/DirectoryListing.h"
#include "support/TempDirectory.h"

namespace melotar {
namespace {

namespace fs = std::filesystem;

class DirectoryListingTest : public ::testing::Test {
 protected:
  // Must stay declared before `root`, which is initialised from it. The test framework builds a
  // new fixture object per test, so no entries carry over.
  melotar::testing::TempDirectory tempDirectory;
  fs::path root = tempDirectory.path();

  // The temporary stream closes at the end of the statement, so the file is complete before any
  // listing.
  void touch(const std::string& name) { std::ofstream(root / name) << "x"; }
};

TEST_F(DirectoryListingTest, SplitsDirectoriesFromFilesHidesDotNamesAndSortsWithoutCase) {
  for (const char* name : {"beta", "Alpha", ".git", "\xC3\xA9t\xC3\xA9"}) fs::create_directory(root / name);
  // The link points back at the root itself and is expected among the directories, so links are
  // sorted by what they lead to.
  fs::create_directory_symlink(".", root / "up");
  // The literal is split because "b" and "e" are hex digits and would otherwise be read as part of
  // the \x9C escape.
  for (const char* name : {"b.tun", "B.tun", "a.TUN", ".hidden.tun",
                           "\xC3\x9C"
                           "ber.tun",
                           "zeta.txt"})
    touch(name);
  // A link to itself can't be resolved, so it is neither a directory nor a regular file; it is
  // still offered, with false.
  fs::create_symlink("loop.tun", root / "loop.tun");
  ASSERT_EQ(::mkfifo((root / "pipe.tun").c_str(), 0600), 0);

  std::map<std::string, bool> offered;  // name -> regular file
  const DirectoryListing listing = ListDirectory(root.string(), [&](const std::string& name, bool regularFile) {
    offered[name] = regularFile;
    // Refusing zeta.txt separates the two results: it must appear in `offered` but not in
    // `listing.files`.
    return name != "zeta.txt";
  });

  EXPECT_TRUE(listing.opened);
  EXPECT_FALSE(listing.error);
  EXPECT_EQ(listing.directories, (std::vector<std::string>{"Alpha", "beta", "up", "\xC3\xA9t\xC3\xA9"}));
  // "B.tun" and "b.tun" are equal without case, yet their order is fixed, with the capital first.
  // The name that starts beyond ASCII comes last.
  EXPECT_EQ(listing.files, (std::vector<std::string>{"a.TUN", "B.tun", "b.tun", "loop.tun", "pipe.tun",
                                                     "\xC3\x9C"
                                                     "ber.tun"}));
  const std::map<std::string, bool> expectedOffers = {{"a.TUN", true},
                                                      {"B.tun", true},
                                                      {"b.tun", true},
                                                      {"loop.tun", false},
                                                      {"pipe.tun", false},
                                                      {"\xC3\x9C"
                                                       "ber.tun",
                                                       true},
                                                      {"zeta.txt", true}};
  // Comparing the whole map also proves that directories and dot names never reach the filter.
  EXPECT_EQ(offered, expectedOffers);
}

TEST_F(DirectoryListingTest, WithoutAFilterListsOnlyDirectories) {
  fs::create_directory(root / "Music");
  touch("song.tun");
  // With no filter passed, song.tun is left out although it is a regular file.
  const DirectoryListing listing = ListDirectory(root.string());
  EXPECT_EQ(listing.directories, std::vector<std::string>{"Music"});
  EXPECT_TRUE(listing.files.empty());
}

TEST_F(DirectoryListingTest, APathThatIsNoReadableDirectoryIsNotOpenedAndSaysWhy) {
  touch("plain.tun");
  fs::create_symlink("missing", root / "dangling");
  // Three different reasons to fail: no such entry, an entry that is a file, and a link whose
  // target does not exist.
  for (const std::string name : {"missing", "plain.tun", "dangling"}) {
    SCOPED_TRACE(name);
    // The filter accepts everything, so an empty file list can't be its doing.
    const DirectoryListing listing =
        ListDirectory((root / name).string(), [](const std::string&, bool) { return true; });
    EXPECT_FALSE(listing.opened);
    EXPECT_TRUE(listing.error);
    EXPECT_TRUE(listing.directories.empty());
    EXPECT_TRUE(listing.files.empty());
  }
}

}  // namespace
}  // namespace melotar
