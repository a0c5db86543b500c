// Opening only regular files, without waiting on a FIFO, and the line ends
// that every reader of collections shares.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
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
  const std::string first(64 * 1024 - 1, 'x');
  TextLineReader reader(dir.write("edge.txt", first + "\r\nnext\r\n").string());
  std::string line;
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, first);
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, "next");
  EXPECT_FALSE(reader.next(line));
}

// A CR at the buffer's last byte and its LF at the next block's first is one
// line end also when the next block fills the whole buffer again.
TEST(TextLineReaderTest, ACrLfAcrossAFullRefillIsOneLineEnd) {
  testing::TempDirectory dir;
  const std::string first(TextLineReader::kBufferBytes - 1, 'x');
  const std::string second(TextLineReader::kBufferBytes + 10, 'y');
  TextLineReader reader(dir.write("edge.txt", first + "\r\n" + second + "\r\n").string());
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{first, second}));
}

// Through every buffer size and piece size, the pieces of each line join to
// the line, none is longer than asked, and the line ends are the rule's.
TEST(TextLineReaderTest, AnyBufferAndPieceSizeGivesTheLines) {
  testing::TempDirectory dir;
  const std::string bytes = "; $SONG 1\r\n\r\nq.c#d!\r\r\n" + std::string(40, 'c') + "\n\r\xC3\xA9t\xC3\xA9\rend";
  const std::vector<std::string> expected = {"; $SONG 1",         "",   "q.c#d!", "", std::string(40, 'c'), "",
                                             "\xC3\xA9t\xC3\xA9", "end"};
  const std::string path = dir.write("lines.txt", bytes).string();
  for (std::size_t bufferBytes = 1; bufferBytes <= 24; ++bufferBytes) {
    for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{64}}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferBytes) + ", pieces " + std::to_string(pieceBytes));
      TextLineReader reader(path, bufferBytes);
      std::vector<std::string> lines;
      while (!reader.atEnd()) {
        std::string whole;
        for (bool ended = false; !ended;) {
          std::string piece;
          ended = reader.nextPiece(piece, pieceBytes);
          ASSERT_LE(piece.size(), pieceBytes);
          whole += piece;
        }
        lines.push_back(whole);
      }
      EXPECT_EQ(lines, expected);
    }
  }
}

}  // namespace
}  // namespace melotar
