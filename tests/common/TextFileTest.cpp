// Opening only regular files, without waiting on a FIFO, and the line ends
// that every reader of collections shares.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "common/RunTimeError.h"
#include "common/TextFile.h"
#include "support/TempDirectory.h"

namespace melotar {
namespace {

namespace fs = std::filesystem;

// Each name goes through the opener that reports by its result; the names that must fail then go
// through the one that throws as well.
TEST(OpenRegularFileTest, OnlyARegularFileOpensAndNothingElseWaits) {
  testing::TempDirectory dir;
  dir.write("songs.tun", "; $SONG 1\r\n");
  // Opening a FIFO for reading normally blocks until a writer comes, and there is none here, so a
  // wait would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "fifo.tun").c_str(), 0600), 0);
  fs::create_directory(dir / "dir.tun");
  // What a link leads to decides: zero.tun reaches a device and is refused, while link.tun reaches
  // songs.tun, relative to the link's own directory, and opens.
  fs::create_symlink("/dev/zero", dir / "zero.tun");
  fs::create_symlink("songs.tun", dir / "link.tun");
  const struct {
    const char* name;
    bool opens;
    bool notRegular;
    int errnoValue;
  } cases[] = {
      {"songs.tun", true, false, 0}, {"link.tun", true, false, 0}, {"fifo.tun", false, true, 0},
      {"dir.tun", false, true, 0},   {"zero.tun", false, true, 0}, {"absent.tun", false, false, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    const RegularFileOpen opened = OpenRegularFileForReading(path);
    EXPECT_EQ(opened.fd >= 0, c.opens);
    EXPECT_EQ(opened.notRegular, c.notRegular);
    // An errno is compared only when the open itself failed; for a file of the wrong kind
    // notRegular carries the answer.
    if (!c.opens && !c.notRegular) {
      EXPECT_EQ(opened.errnoValue, c.errnoValue);
    }
    // The descriptor belongs to the caller, so the test closes it.
    if (opened.fd >= 0) ::close(opened.fd);
    if (c.opens) continue;
    try {
      ::close(OpenRegularFileOrThrow(path));
      ADD_FAILURE() << "opened";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), c.notRegular ? err::kPathFileAccessError : err::kFileNotFound);
    }
  }
}

// In the mixed case the first CR ends "a", the CR LF after it ends an empty line, and "c" counts
// as a line though the file ends without a line end.
TEST(TextLineReaderTest, LinesEndAtCrLfLfOrCrAlone) {
  testing::TempDirectory dir;
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR", "a\rb\r", {"a", "b"}},
      {"mixed, empty lines", "a\r\r\nb\n\nc", {"a", "", "b", "", "c"}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextLineReader reader(dir.write("lines.txt", c.bytes).string());
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(line)) lines.push_back(line);
    EXPECT_EQ(lines, c.lines);
  }
}

// A CR LF pair split across the reader's 64 KiB buffer is still one line end.
TEST(TextLineReaderTest, ACrLfAcrossTheBufferEdgeIsOneLineEnd) {
  testing::TempDirectory dir;
  // These 65535 bytes put the CR at offset 65535, the last byte of the first 64 KiB, and the LF at
  // 65536. A reader that forgot the CR would return an empty line before "next".
  const std::string first(64 * 1024 - 1, 'x');
  TextLineReader reader(dir.write("edge.txt", first + "\r\nnext\r\n").string());
  std::string line;
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, first);
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, "next");
  EXPECT_FALSE(reader.next(line));
}

}  // namespace
}  // namespace melotar
