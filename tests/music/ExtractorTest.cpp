/*
 * Runs small worlds held in memory through ExtractMusic and compares the text it writes, line by
 * line, with a fixed header, the expected songs and a fixed closing. The table of worlds is
 * repeated for several block and prefix sizes, since these may change how a line is read but never
 * what is written. Further tests check the counts in the result, the progress reports and when a
 * line is read a second time. Sources and sinks defined here stand in for a huge line and for a
 * world that gets shorter between two reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/RunTimeError.h"
#include "music/Extractor.h"
#include "tunemine/TunemineTestSupport.h"

namespace melotar {
namespace {

using testing::StringSink;
using testing::StringSource;
using testing::tunLines;
using Lines = std::vector<std::string>;

const Lines kHeader = {"; Melotar File v1.0", "; $TITLE Town", "; $GENDATE 01-31-1999", "; $GENTIME 13:45:00",
                       "; $SONGS BEGIN"};
// The "; $SONG ENDS" of the last song belongs to the closing and is written even when no song was
// opened. Expected songs therefore hold that line only between two songs, never after the last.
const Lines kClosing = {"; $SONG ENDS", "; $SONGS END", "; $EOF"};

// Title, date and time must stay the same as in kHeader, which is compared with the output word
// for word.
ExtractionSettings settingsWithLength(int minimumLineLength) {
  ExtractionSettings settings;
  settings.title = "Town";
  settings.dateText = "01-31-1999";
  settings.timeText = "13:45:00";
  settings.minimumLineLength = minimumLineLength;
  return settings;
}

// The lines between the header and the closing lines.
Lines songPart(const Lines& lines) {
  // With fewer than eight lines the two iterators below would cross. The marker returned instead
  // equals no expected song part, so the comparison fails and shows why.
  if (lines.size() < kHeader.size() + kClosing.size()) return {"<too short>"};
  return Lines(lines.begin() + kHeader.size(), lines.end() - kClosing.size());
}

// Every case runs with blocks and prefixes small enough that lines cross
// block ends at every offset, and with the sizes the program uses.
const ExtractorLimits kLimitSets[] = {{1, 8}, {2, 8}, {3, 9}, {7, 16}, {64, 8}, {}};

// One world and the song lines it must give, whatever the block and prefix sizes.
struct ExtractionCase {
  const char* name;
  std::string world;
  int minimumLineLength;
  Lines songs;  // the lines between "; $SONGS BEGIN" and the closing lines
};

const std::string kCr = "\r";
// Two terminators to the extractor, not one: the LF ends an empty line of its own, which counts in
// the distance between music lines.
const std::string kCrLf = "\r\n";

std::vector<ExtractionCase> extractionCases() {
  // A line counts as music when it starts with "#play" in lower case; its first six bytes are then
  // dropped and the rest is measured against the minimum. So "#playcdefgab" loses its c and
  // "defgab" just reaches 6. A bare "#play" has length 5 - 6 = -1, which a minimum of 6 skips and
  // a minimum of -1 keeps as an empty line.
  return {
      {"lines four apart form one song", "#play cdefga\rx\ry\rz\r#play gfedcb\r", 6, {"; $SONG 1", "cdefga", "gfedcb"}},
      {"lines five apart form two songs",
       "#play cdefga\rx\ry\rz\rw\r#play gfedcb\r",
       6,
       {"; $SONG 1", "cdefga", "; $SONG ENDS", "; $SONG 2", "gfedcb"}},
      {"consecutive lines, then a third five lines on",
       "#play tcdefg\r#play tgfedc\ra\rb\rc\rd\r#play icegc+c\r",
       6,
       {"; $SONG 1", "tcdefg", "tgfedc", "; $SONG ENDS", "; $SONG 2", "icegc+c"}},
      {"CR LF: one ordinary line between stays one song",
       "#play cdefga" + kCrLf + "x" + kCrLf + "#play gfedcb" + kCrLf,
       6,
       {"; $SONG 1", "cdefga", "gfedcb"}},
      {"CR LF: two ordinary lines between make two songs",
       "#play cdefga" + kCrLf + "x" + kCrLf + "y" + kCrLf + "#play gfedcb" + kCrLf,
       6,
       {"; $SONG 1", "cdefga", "; $SONG ENDS", "; $SONG 2", "gfedcb"}},
      {"CR only: the same lines stay one song",
       "#play cdefga\rx\ry\r#play gfedcb\r",
       6,
       {"; $SONG 1", "cdefga", "gfedcb"}},
      {"LF alone also ends a line", "#play cdefga\nx\n#play gfedcb\n", 6, {"; $SONG 1", "cdefga", "gfedcb"}},
      {"five music characters are skipped, six are written", "#play cdefg\r#play cdefga\r", 6, {"; $SONG 1", "cdefga"}},
      {"a custom length of 3: two skipped, three written", "#play ab\r#play abc\r", 3, {"; $SONG 1", "abc"}},
      {"a custom length of 10", "#play cdefgab\r#play cdefgabcde\r", 10, {"; $SONG 1", "cdefgabcde"}},
      {"upper case is not recognised", "#PLAY cdefga\r#Play cdefga\r", 6, {}},
      {"without a blank the first music character is lost", "#playcdefgab\r", 6, {"; $SONG 1", "defgab"}},
      {"no #play at all", "\x02\x10\x00\xfe board data\rmore\n", 6, {}},
      {"a last line without terminator", "junk\r#play cdefga", 6, {"; $SONG 1", "cdefga"}},
      {"NUL and high bytes kept as they are",
       std::string("#play c\0d\xff\x80\xb0q\r", 13),
       6,
       {"; $SONG 1", std::string("c\0d\xff\x80\xb0q", 7)}},
      {"#play inside a line does not count", "/i#play cdefga\r:loop #play cdefga\r", 6, {}},
      {"the first kept line opens song 1 wherever it stands",
       std::string(200, '\r') + "#play cdefga\r",
       6,
       {"; $SONG 1", "cdefga"}},
      {"a negative length keeps the bare command as an empty line", "#play\r#play c\r", -1, {"; $SONG 1", "", "c"}},
      {"terminators inside the first six bytes end the line", "#pla\ry cdefga\r#play\rcdefga\r", 6, {}},
      {"a long kept line is written whole",
       "#play " + std::string(5000, 'c') + "\r#play tcdefg",
       6,
       {"; $SONG 1", std::string(5000, 'c'), "tcdefg"}},
      {"a long ordinary line is skipped", std::string(5000, 'x') + "\r#play tcdefg\r", 6, {"; $SONG 1", "tcdefg"}},
      {"a minimum longer than the held prefix: 25 characters kept, 19 skipped",
       "#play " + std::string(19, 'd') + "\r#play " + std::string(25, 'e') + "\r",
       20,
       {"; $SONG 1", std::string(25, 'e')}},
      {"a minimum longer than the held prefix, line without terminator",
       "#play " + std::string(30, 'f'),
       24,
       {"; $SONG 1", std::string(30, 'f')}},
  };
}

TEST(ExtractMusic, TableOfWorlds) {
  for (const auto& c : extractionCases()) {
    for (const auto& limits : kLimitSets) {
      // The source gets the same block size as the extractor, so a limit set of 1 goes through the
      // world in the smallest steps.
      StringSource world(c.world, limits.blockBytes);
      StringSink tun;
      ExtractMusic(world, tun, settingsWithLength(c.minimumLineLength), nullptr, limits);
      const Lines lines = tunLines(tun.text());
      // Must hold before the iterator arithmetic below, which would otherwise leave the vector; a
      // failure ends the whole table.
      ASSERT_GE(lines.size(), kHeader.size() + kClosing.size()) << c.name;
      EXPECT_EQ(Lines(lines.begin(), lines.begin() + kHeader.size()), kHeader) << c.name;
      EXPECT_EQ(Lines(lines.end() - kClosing.size(), lines.end()), kClosing) << c.name;
      EXPECT_EQ(songPart(lines), c.songs)
          << c.name << " (block " << limits.blockBytes << ", prefix " << limits.prefixCapBytes << ")";
    }
  }
}

TEST(ExtractMusic, WorldWithoutMusicGivesTheEightLineFile) {
  StringSource world("no music here\r\x01\x02\x03\r");
  StringSink tun;
  const auto result = ExtractMusic(world, tun, settingsWithLength(6));
  EXPECT_EQ(tun.text(),
            "; Melotar File v1.0\r\n; $TITLE Town\r\n; $GENDATE 01-31-1999\r\n; $GENTIME 13:45:00\r\n"
            "; $SONGS BEGIN\r\n; $SONG ENDS\r\n; $SONGS END\r\n; $EOF\r\n");
  EXPECT_EQ(result.songsFound, 0);
  EXPECT_EQ(result.musicLines, 0);
  // Two lines for two CRs: a terminator at the very end of the world does not open a third, empty
  // line.
  EXPECT_EQ(result.virtualLines, 2);
}

TEST(ExtractMusic, EmptyTitleKeepsItsBlank) {
  StringSource world("x");
  StringSink tun;
  auto settings = settingsWithLength(6);
  settings.title.clear();
  ExtractMusic(world, tun, settings);
  EXPECT_EQ(tunLines(tun.text()).at(1), "; $TITLE ");
}

TEST(ExtractMusic, SongsAreNumberedFromOneInOrder) {
  std::string world;
  // The first CR ends the music line and the other four are empty lines, so the next music line
  // stands exactly five on, the shortest distance that opens a new song.
  for (int song = 1; song <= 12; ++song) world += "#play cdefga\r\r\r\r\r";
  StringSource source(world);
  StringSink tun;
  const auto result = ExtractMusic(source, tun, settingsWithLength(6));
  EXPECT_EQ(result.songsFound, 12);
  const Lines lines = tunLines(tun.text());
  EXPECT_EQ(lines.at(5), "; $SONG 1");
  // Counted from the end: three closing lines, the song's one music line, then its heading.
  EXPECT_EQ(lines.at(lines.size() - 5), "; $SONG 12");
}

class RecordingObserver : public ExtractionObserver {
 public:
  // Stores a copy for each call, so that earlier entries keep the values they had when they were
  // reported.
  void lineStarted(const ExtractionProgress& progress) override { seen.push_back(progress); }
  std::vector<ExtractionProgress> seen;
};

TEST(ExtractMusic, ReportsEveryVirtualLineBeforeReadingIt) {
  // Lines: "#play cdefga" (1), "x" (2), "" (3, between CR and LF), "#play gfedcb" (4, no terminator).
  StringSource world("#play cdefga\rx\r\n#play gfedcb");
  StringSink tun;
  RecordingObserver observer;
  const auto result = ExtractMusic(world, tun, settingsWithLength(6), &observer, {3, 8});
  struct Expected {
    std::int64_t line;
    std::uint64_t bytes;
    std::int64_t songs;
  };
  const Expected expected[] = {{1, 0, 0}, {2, 13, 1}, {3, 15, 1}, {4, 16, 1}};
  ASSERT_EQ(observer.seen.size(), std::size(expected));
  for (std::size_t i = 0; i < observer.seen.size(); ++i) {
    EXPECT_EQ(observer.seen[i].virtualLine, expected[i].line) << i;
    EXPECT_EQ(observer.seen[i].bytesRead, expected[i].bytes) << i;
    EXPECT_EQ(observer.seen[i].songsFound, expected[i].songs) << i;
  }
  EXPECT_EQ(result.virtualLines, 4);
  EXPECT_EQ(result.musicLines, 2);
  EXPECT_EQ(result.bytesRead, 28u);
}

TEST(ExtractMusic, OnlyTheLinesPastThePrefixAreReadAgain) {
  // With the default prefix nothing is read twice.
  StringSource usual("#play " + std::string(40, 'a') + "\r", 5);
  StringSink tun1;
  ExtractMusic(usual, tun1, settingsWithLength(30));
  EXPECT_EQ(usual.readAtCalls, 0);
  // A 30-character minimum with a prefix of 8 must read the line again.
  StringSource world("#play " + std::string(40, 'a') + "\r", 5);
  StringSink tun2;
  // Eight bytes hold "#play " and two music characters, too few to tell whether the line reaches
  // 30, so the extractor has to go back to it with readAt.
  ExtractMusic(world, tun2, settingsWithLength(30), nullptr, {5, 8});
  EXPECT_GT(world.readAtCalls, 0);
  // Reading again may cost time but must not change the output.
  EXPECT_EQ(tun1.text(), tun2.text());
}

// A world of a given size made on the fly: a line that is never held whole.
class GeneratedLineSource : public ByteSource {
 public:
  GeneratedLineSource(std::string head, std::uint64_t bodyBytes) : head_(std::move(head)), bodyBytes_(bodyBytes) {}
  // Gives the head, then the body as 'c' bytes; one call may hold the end of one and the start of
  // the other. Returns 0 once both are used up.
  std::size_t read(std::span<char> into) override {
    std::size_t n = 0;
    while (n < into.size() && pos_ < head_.size()) into[n++] = head_[pos_++];
    while (n < into.size() && pos_ < head_.size() + bodyBytes_) {
      into[n++] = 'c';
      ++pos_;
    }
    return n;
  }
  // Nothing can be read a second time, so the extractor has to decide on the line and write it in
  // a single pass.
  std::size_t readAt(std::uint64_t, std::span<char>) override { return 0; }

 private:
  std::string head_;
  std::uint64_t bodyBytes_;
  std::uint64_t pos_ = 0;
};

// Keeps only the total and the largest single write, so that the output is not held in memory
// either.
class CountingSink : public TextSink {
 public:
  void write(std::string_view text) override {
    bytes += text.size();
    largestWrite = std::max(largestWrite, text.size());
  }
  std::uint64_t bytes = 0;
  std::size_t largestWrite = 0;
};

TEST(ExtractMusic, AVeryLongLineWithoutTerminatorIsStreamed) {
  // 20 MiB, or 320 blocks of 64 KiB. Both heads are six bytes long, so bytesRead is kBody + 6 for
  // music and for an ordinary line alike.
  constexpr std::uint64_t kBody = 20u << 20;
  for (const char* head : {"#play ", "board "}) {
    GeneratedLineSource world(head, kBody);
    CountingSink tun;
    const auto result = ExtractMusic(world, tun, settingsWithLength(6), nullptr, {64 * 1024, 64 * 1024});
    const bool music = head[0] == '#';
    EXPECT_EQ(result.musicLines, music ? 1 : 0) << head;
    EXPECT_EQ(result.bytesRead, kBody + 6) << head;
    StringSink empty;
    StringSource nothing("");
    ExtractMusic(nothing, empty, settingsWithLength(6));
    // An empty world gives the bare frame. A music line adds its song heading and its own CR LF,
    // 11 + 2 = 13 bytes, besides the body; its "#play " is not written.
    const std::uint64_t frame = empty.text().size() + (music ? std::string("; $SONG 1\r\n\r\n").size() : 0);
    EXPECT_EQ(tun.bytes, frame + (music ? kBody : 0)) << head;
    // Pieces of the line go out as they stream by, never as one.
    EXPECT_LE(tun.largestWrite, 64u * 1024) << head;
  }
}

TEST(ExtractMusic, AWorldThatShrinksWhileReadAgainIsAnError) {
  class ShrinkingSource : public StringSource {
   public:
    using StringSource::StringSource;
    // The first pass sees all 47 bytes, but the second read finds none, as if the world had been
    // cut short in between.
    std::size_t readAt(std::uint64_t, std::span<char>) override { return 0; }
  };
  ShrinkingSource world("#play " + std::string(40, 'a') + "\r");
  StringSink tun;
  try {
    // A minimum of 30 with a prefix of 8 forces the second read; with the default prefix readAt
    // would not be called and no error would come.
    ExtractMusic(world, tun, settingsWithLength(30), nullptr, {8, 8});
    FAIL() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), err::kInputPastEndOfFile);
  }
}

}  // namespace
}  // namespace melotar
