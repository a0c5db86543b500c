// Opening only regular files, without waiting on a FIFO, and the line ends
// that every reader of collections shares.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/RunTimeError.h"
#include "platform/TextFile.h"
#include "support/TempDirectory.h"

namespace melotar {
namespace {

namespace fs = std::filesystem;

// Anything but a regular file is refused as a path/file access error, a
// missing one as not found; nothing waits on a FIFO.
TEST(OpenRegularFileTest, OnlyARegularFileOpensAndNothingElseWaits) {
  testing::TempDirectory dir;
  dir.write("songs.tun", "; $SONG 1\r\n");
  ASSERT_EQ(::mkfifo((dir / "fifo.tun").c_str(), 0600), 0);
  fs::create_directory(dir / "dir.tun");
  fs::create_symlink("/dev/zero", dir / "zero.tun");
  fs::create_symlink("songs.tun", dir / "link.tun");
  const struct {
    const char* name;
    int errorNumber;  // 0: it opens
  } cases[] = {
      {"songs.tun", 0},
      {"link.tun", 0},
      {"fifo.tun", err::kPathFileAccessError},
      {"dir.tun", err::kPathFileAccessError},
      {"zero.tun", err::kPathFileAccessError},
      {"absent.tun", err::kFileNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    try {
      const FileHandle file = OpenRegularFileOrThrow(path);
      EXPECT_TRUE(file.isOpen());
      EXPECT_EQ(c.errorNumber, 0);
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), c.errorNumber);
    }
  }
}

// A collection file appends only to the file it opened: a file put under
// its name since is another file, and the append is refused.
TEST(CollectionFileTest, AppendsGoOnlyToTheFileOpened) {
  testing::TempDirectory dir;
  const std::string path = dir.write("songs.tun", "; $SONG 1\r\n").string();
  CollectionFile same(path);
  const std::unique_ptr<ByteAppend> append = same.beginAppend();
  ASSERT_NE(append, nullptr);
  EXPECT_EQ(append->sizeBytes(), 11u);
  append->write("; $EOF\r\n");
  std::string read(32, '\0');
  read.resize(same.readAt(0, std::span<char>(read.data(), read.size())));
  EXPECT_EQ(read, "; $SONG 1\r\n; $EOF\r\n");

  fs::rename(path, (dir / "old.tun").string());
  dir.write("songs.tun", "other");
  EXPECT_EQ(same.beginAppend(), nullptr);
  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(same.beginAppend(), nullptr);  // and no wait on the FIFO
}

}  // namespace
}  // namespace melotar
