// The line rule of every collection reader: CR LF, LF alone or CR alone,
// wherever the read buffer's edges fall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TextLineReader.h"

namespace melotar {
namespace {

TEST(TextLineReaderTest, LinesEndAtCrLfLfOrCrAlone) {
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
    MemoryByteSource bytes(c.bytes);
    TextLineReader reader(bytes);
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(line)) lines.push_back(line);
    EXPECT_EQ(lines, c.lines);
  }
}

// A CR LF pair split across the reader's 64 KiB buffer is still one line end.
TEST(TextLineReaderTest, ACrLfAcrossTheBufferEdgeIsOneLineEnd) {
  const std::string first(64 * 1024 - 1, 'x');
  const std::string text = first + "\r\nnext\r\n";
  MemoryByteSource bytes(text);
  TextLineReader reader(bytes);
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
  const std::string first(TextLineReader::kBufferBytes - 1, 'x');
  const std::string second(TextLineReader::kBufferBytes + 10, 'y');
  const std::string text = first + "\r\n" + second + "\r\n";
  MemoryByteSource bytes(text);
  TextLineReader reader(bytes);
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{first, second}));
}

// Through every buffer size and piece size, the pieces of each line join to
// the line, none is longer than asked, and the line ends are the rule's.
TEST(TextLineReaderTest, AnyBufferAndPieceSizeGivesTheLines) {
  const std::string bytes = "; $SONG 1\r\n\r\nq.c#d!\r\r\n" + std::string(40, 'c') + "\n\r\xC3\xA9t\xC3\xA9\rend";
  const std::vector<std::string> expected = {"; $SONG 1",         "",   "q.c#d!", "", std::string(40, 'c'), "",
                                             "\xC3\xA9t\xC3\xA9", "end"};
  for (std::size_t bufferBytes = 1; bufferBytes <= 24; ++bufferBytes) {
    for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{64}}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferBytes) + ", pieces " + std::to_string(pieceBytes));
      MemoryByteSource source(bytes);
      TextLineReader reader(source, bufferBytes);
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

// Lines read from where the source stands, which the next reader goes on from.
TEST(TextLineReaderTest, ReadsFromWhereTheSourceStands) {
  MemoryByteSource bytes("skip\nkept\n");
  std::string first(5, '\0');
  ASSERT_EQ(bytes.read(std::span<char>(first.data(), first.size())), 5u);
  TextLineReader reader(bytes);
  std::string line;
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, "kept");
  EXPECT_FALSE(reader.next(line));
}

}  // namespace
}  // namespace melotar
