/*
 * Checks file opening, renaming and temporary storage against real entries made in a
 * TempDirectory. Opening is tested by outcome (open, not a regular file, or an errno) and then by
 * whether the handle, its status and its bytes belong to the file the name leads to. The last test
 * changes TMPDIR, which the whole process shares, and so saves its old state first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileAccess.h"
#include "platform/TemporaryFolder.h"
#include "support/TempDirectory.h"

namespace melotar::testing {
namespace {

namespace fs = std::filesystem;

// What each kind of name opens as: only a regular file (also through a link
// unless links are refused) is kept open, and nothing blocks, a FIFO without
// a writer or a reader included.
TEST(OpenRegularFile, OpensOnlyARegularFileAndNeverBlocks) {
  TempDirectory dir;
  dir.write("file.tun", "abc");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "file.tun", dir / "link.tun");
  // The last three fields tell apart a file that opened, an entry turned down for its kind, and a
  // system call that failed; in the table just one of them is set per row.
  struct Case {
    std::string name;
    FileAccess access;
    LastLink links;
    bool opens;
    bool notRegular;
    int errnoValue;
  };
  // The two FIFO rows differ because a non-blocking open for reading succeeds without a writer,
  // leaving the kind to be turned down afterwards, while one for writing without a reader fails at
  // once with ENXIO.
  const std::vector<Case> cases = {
      {"file.tun", FileAccess::Read, LastLink::Follow, true, false, 0},
      {"file.tun", FileAccess::Append, LastLink::Follow, true, false, 0},
      {"link.tun", FileAccess::Read, LastLink::Follow, true, false, 0},
      {"link.tun", FileAccess::Read, LastLink::Refuse, false, false, ELOOP},
      {"fifo", FileAccess::Read, LastLink::Follow, false, true, 0},
      {"fifo", FileAccess::WriteCreating, LastLink::Follow, false, false, ENXIO},
      {"folder", FileAccess::Read, LastLink::Follow, false, true, 0},
      {"missing", FileAccess::Read, LastLink::Follow, false, false, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OpenedRegularFile opened = OpenRegularFile((dir / c.name).string(), c.access, c.links);
    EXPECT_EQ(opened.handle.isOpen(), c.opens);
    EXPECT_EQ(opened.notRegular, c.notRegular);
    EXPECT_EQ(opened.errnoValue, c.errnoValue);
  }
}

TEST(OpenRegularFile, TheOpenedFileIsTheOneTheNameHolds) {
  TempDirectory dir;
  const fs::path file = dir.write("file.tun", "abcdef");
  fs::create_symlink(file, dir / "link.tun");
  OpenedRegularFile opened = OpenRegularFile((dir / "link.tun").string(), FileAccess::Read);
  ASSERT_TRUE(opened.handle.isOpen());
  EXPECT_EQ(opened.status.kind, FileKind::Regular);
  EXPECT_EQ(opened.status.sizeBytes, 6u);
  // Equal identities show that the handle opened through the link refers to the target itself, not
  // to the link.
  EXPECT_EQ(opened.status.identity, LookAtFile(file.string()).status.identity);
  EXPECT_EQ(LookAtFile((dir / "link.tun").string(), LastLink::Refuse).status.kind, FileKind::SymbolicLink);
  char bytes[4] = {};
  EXPECT_EQ(opened.handle.readAt(2, bytes, "file.tun"), 4u);
  // Offset 2 of the six bytes leaves exactly four, which fill the array with no terminator, so the
  // length is passed explicitly.
  EXPECT_EQ(std::string(bytes, 4), "cdef");
}

TEST(RenameWithoutReplacing, NeverReplacesAFileThatAppeared) {
  TempDirectory dir;
  const fs::path from = dir.write("new", "new");
  const fs::path to = dir.write("old", "old");
  EXPECT_FALSE(RenameWithoutReplacing(from.c_str(), to.c_str()));
  // Read straight after the failed call, since later library calls may overwrite errno.
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(readFile(to), "old");
  EXPECT_TRUE(RenameWithoutReplacing(from.c_str(), (dir / "free").c_str()));
  EXPECT_EQ(readFile(dir / "free"), "new");
  EXPECT_FALSE(fs::exists(from));
}

TEST(TemporaryFolder, IsTmpdirWhenItIsAFolder) {
  TempDirectory dir;
  const char* saved = std::getenv("TMPDIR");
  // Copied because the setenv calls below may invalidate the string getenv points to; the pointer
  // itself is used later only to tell unset from empty.
  const std::string before = saved != nullptr ? saved : "";
  struct Case {
    std::string tmpdir;
    fs::path expected;
  };
  for (const Case& c :
       {Case{dir.path().string(), dir.path()}, Case{(dir / "absent").string(), "/tmp"}, Case{"", "/tmp"}}) {
    ::setenv("TMPDIR", c.tmpdir.c_str(), 1);
    EXPECT_EQ(TemporaryFolder(), c.expected) << c.tmpdir;
  }
  ::setenv("TMPDIR", dir.path().c_str(), 1);
  {
    // The folder is checked while this handle is still in scope, so it has to be empty during use
    // and not just after closing.
    FileHandle unnamed = CreateUnnamedTemporaryFile();
    ASSERT_TRUE(unnamed.isOpen());
    unnamed.writeAll("spill", "spill");
    char back[5] = {};
    EXPECT_EQ(unnamed.readAt(0, back, "spill"), 5u);
    // Nothing of it is left under a name.
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
  if (saved != nullptr) {
    ::setenv("TMPDIR", before.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace melotar::testing
