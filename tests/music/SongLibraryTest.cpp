// The song library on small collection files written to a temporary folder.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/RunTimeError.h"
#include "music/SongLibrary.h"
#include "platform/TextFile.h"
#include "support/TempDirectory.h"

namespace melotar {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kExample = {"; Melotar File v1.0",
                                           "; $TITLE Town",
                                           "; $GENDATE 01-31-1999",
                                           "; $GENTIME 13:45:00",
                                           "; $SONGS BEGIN",
                                           "; $SONG 1",
                                           "tcdefg",
                                           "tgfedc",
                                           "; $SONG ENDS",
                                           "; $SONG 2",
                                           "icegc",
                                           "; $SONG ENDS",
                                           "; $SONGS END",
                                           "; $EOF",
                                           "; $SONG TITLE 2 Evening walk"};

// Gives each test its own temporary directory and a fresh library. The helpers write a collection
// to one fixed file name, so a second write in a test replaces the first file, and `load` takes
// the library through the separate passes.
class SongLibraryTest : public ::testing::Test {
 protected:
  // Members are set up in the order written: dir_ is taken from the directory above it, and
  // `library`, declared last, is destroyed before the directory goes.
  melotar::testing::TempDirectory tempDirectory_;
  fs::path dir_ = tempDirectory_.path();

  std::string write(const std::vector<std::string>& lines, const std::string& lineEnd = "\r\n", bool endLast = true) {
    std::string bytes;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      bytes += lines[k];
      // With endLast false the last line gets no line end, which leaves a file that stops in the
      // middle of a line.
      if (k + 1 < lines.size() || endLast) bytes += lineEnd;
    }
    return writeBytes(bytes);
  }
  std::string writeBytes(const std::string& bytes) {
    std::string path = (dir_ / "songs.tun").string();
    // Binary mode keeps CR and LF as given. The stream is a temporary, so the bytes are flushed
    // and the file closed before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The load sequence: open, header pass, index pass and song lengths.
  void load(const std::string& path) {
    library.OpenLibrary(OpenCollectionFile(path));
    library.ReadHeaders();
    library.IndexAndMeasureSongs();
  }

  SongLibrary library;
};

class LineEnds : public SongLibraryTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(LineEnds, ExampleCollectionLoadsItsHeadersSongsAndTitles) {
  load(write(kExample, GetParam()));
  EXPECT_EQ(library.firstLine(), "; Melotar File v1.0");
  EXPECT_EQ(library.collectionTitle(), "Town");
  EXPECT_EQ(library.generationDate(), "01-31-1999");
  EXPECT_EQ(library.generationTime(), "13:45:00");
  EXPECT_EQ(library.songCount(), 2);
  EXPECT_EQ(library.songStartLine(1), 7);
  EXPECT_EQ(library.songStartLine(2), 11);
  EXPECT_EQ(library.songLength(1), 2);
  EXPECT_EQ(library.songLength(2), 1);
  EXPECT_EQ(library.songTitle(1), "");
  EXPECT_EQ(library.songTitle(2), "Evening walk");

  library.GotoLine(library.songStartLine(1));
  EXPECT_EQ(library.ReadLine(), "tcdefg");
  EXPECT_EQ(library.lineCounter() - library.songStartLine(1), 1);
  EXPECT_EQ(library.ReadLine(), "tgfedc");
  library.GotoLine(library.songStartLine(2));
  EXPECT_EQ(library.ReadLine(), "icegc");
  // Reading does not stop at a song's end: the marker comes back as a plain line, so a caller has
  // to count against songLength or look for the marker.
  EXPECT_EQ(library.ReadLine(), "; $SONG ENDS");
}

TEST_P(LineEnds, ReadsEveryLineAndThenReportsTheEnd) {
  library.OpenLibrary(OpenCollectionFile(write({"one", "", "three"}, GetParam())));
  EXPECT_FALSE(library.AtEnd());
  EXPECT_EQ(library.ReadLine(), "one");
  EXPECT_EQ(library.ReadLine(), "");
  EXPECT_EQ(library.ReadLine(), "three");
  EXPECT_EQ(library.lineCounter(), 4);
  EXPECT_TRUE(library.AtEnd());
  try {
    library.ReadLine();
    FAIL() << "read past the end";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kInputPastEndOfFile);
  }
}

// Test names may hold only letters, digits and underscores, so each line end gets a spelled-out
// name.
INSTANTIATE_TEST_SUITE_P(CrLfLfAndCr, LineEnds, ::testing::Values("\r\n", "\n", "\r"), [](const auto& info) {
  return info.param == "\r\n" ? std::string("CrLf") : info.param == "\n" ? "Lf" : "Cr";
});

TEST_F(SongLibraryTest, LastLineWithoutLineEndIsStillALine) {
  library.OpenLibrary(OpenCollectionFile(write({"a", "b"}, "\r\n", false)));
  EXPECT_EQ(library.ReadLine(), "a");
  EXPECT_EQ(library.ReadLine(), "b");
  EXPECT_TRUE(library.AtEnd());
}

TEST_F(SongLibraryTest, EmptySongAndLastSongWithoutEndMarker) {
  load(write({"; Melotar File v1.0", "; $SONGS BEGIN", "; $SONG 1", "; $SONG ENDS", "; $SONG 2", "c", "d", "e"}));
  EXPECT_EQ(library.songCount(), 2);
  EXPECT_EQ(library.songStartLine(1), 4);
  EXPECT_EQ(library.songLength(1), 0);
  EXPECT_EQ(library.songStartLine(2), 6);
  EXPECT_EQ(library.songLength(2), 3);
}

TEST_F(SongLibraryTest, CollectionWithoutSongsHasCountZero) {
  load(write({"; Melotar File v1.0", "; $TITLE ", "; $SONGS BEGIN", "; $SONG ENDS", "; $SONGS END", "; $EOF"}));
  // "ENDS" after the marker is no song number, so an end marker without a song adds nothing to the
  // count.
  EXPECT_EQ(library.songCount(), 0);
  EXPECT_EQ(library.collectionTitle(), "");
  EXPECT_EQ(library.songStartLine(1), 0);
}

TEST_F(SongLibraryTest, HeaderValuesFollowTheCutAndTildeRules) {
  load(write({"; Melotar File v1.0", " ; $TITLE Town", "; $TITLE Old~Town", "; $GENDATE 1999~01~31",
              "; $GENTIME 13:45:00 extra", "; $SONG TITLE 5 A~B", "; $SONG TITLE 2 First", "; $SONG TITLE 2 Second",
              "; $SONG TITLE 12 Evening walk"}));
  // A later title line replaces the earlier one.
  EXPECT_EQ(library.collectionTitle(), "Old Town");
  // The value is cut at the first blank and only then are tildes turned into blanks, so 1999~01~31
  // survives whole. Written with real blanks, as in the second collection below, only 1999 is
  // left.
  EXPECT_EQ(library.generationDate(), "1999 01 31");
  EXPECT_EQ(library.generationTime(), "13:45:00");
  EXPECT_EQ(library.songTitle(5), "A B");
  EXPECT_EQ(library.songTitle(2), "Second");
  EXPECT_EQ(library.songTitle(12), "Evening walk");

  SongLibrary leadingBlank;
  leadingBlank.OpenLibrary(OpenCollectionFile(write({"id", " ; $TITLE Town", "; $GENDATE 1999 01 31"})));
  leadingBlank.ReadHeaders();
  // The title is cut by position, after the first nine bytes of the line, and not after the
  // marker. "; $TITLE " is nine bytes long; one blank in front shifts the cut, and the blank
  // before Town stays.
  EXPECT_EQ(leadingBlank.collectionTitle(), " Town");
  EXPECT_EQ(leadingBlank.generationDate(), "1999");
}

TEST_F(SongLibraryTest, IndexPassSkipsSongsBeginAndStopsAtSongsEnd) {
  load(write({"; Melotar File v1.0", "; $SONGS BEGIN", "; $SONG 1", "c", "; $SONG ENDS", "; $SONGS END", "; $SONG 2",
              "d", "; $SONG ENDS"}));
  // "$SONGS BEGIN" and "$SONGS END" share their first word, and only END closes the index. Song 2
  // comes after it, so its start line stays 0.
  EXPECT_EQ(library.songCount(), 1);
  EXPECT_EQ(library.songStartLine(1), 4);
  EXPECT_EQ(library.songStartLine(2), 0);
}

TEST_F(SongLibraryTest, MarkersAreCaseSensitiveSubstrings) {
  load(write({"id", "x; $SONG 1", "c", "; $song ends", "d", "; $SONG ENDS"}));
  EXPECT_EQ(library.songCount(), 1);
  EXPECT_EQ(library.songStartLine(1), 3);
  EXPECT_EQ(library.songLength(1), 3);
}

TEST_F(SongLibraryTest, SongNumbersOutsideTheTablesAreSkipped) {
  load(write({"; Melotar File v1.0",
              "; $SONGS BEGIN",
              "; $SONG 0",
              "a",
              "; $SONG ENDS",
              "; $SONG 501",
              "b",
              "; $SONG ENDS",
              "; $SONG 99999999999",
              "c",
              "; $SONG ENDS",
              "; $SONG x",
              "d",
              "; $SONG ENDS",
              "; $SONG 2",
              "e",
              "; $SONG ENDS",
              "; $SONG 1",
              "f",
              "g",
              "; $SONG ENDS",
              "; $SONGS END",
              "; $EOF",
              "; $SONG TITLE 501 far",
              "; $SONG TITLE 0 zero",
              "; $SONG TITLE -3 minus",
              "; $SONG TITLE 500 last"}));
  // The bad numbers 0, 501, 99999999999 and x neither fill an entry nor stop the pass. The songs
  // after them are found, and they may stand in any order: 2 before 1.
  EXPECT_EQ(library.songCount(), 2);
  EXPECT_EQ(library.songStartLine(2), 16);
  EXPECT_EQ(library.songLength(2), 1);
  EXPECT_EQ(library.songStartLine(1), 19);
  EXPECT_EQ(library.songLength(1), 2);
  EXPECT_EQ(library.songTitle(500), "last");
  EXPECT_EQ(library.songTitle(501), "");
  EXPECT_EQ(library.songTitle(0), "");

  SongLibrary highest;
  highest.OpenLibrary(OpenCollectionFile(write({"id", "; $SONG 500", "c", "; $SONG 501", "d"})));
  highest.IndexSongs();
  // The count is the highest song number, not the number of songs: one song numbered 500 makes it
  // 500, and the marker 501 does not raise it.
  EXPECT_EQ(highest.songCount(), 500);
  EXPECT_EQ(highest.songStartLine(500), 3);
}

TEST_F(SongLibraryTest, MoreThanFiveHundredStartMarkersStopCountingAtTheTableSize) {
  std::vector<std::string> lines = {"id"};
  for (int k = 1; k <= 502; ++k) {
    lines.push_back("; $SONG " + std::to_string(k));
    lines.push_back("c");
  }
  library.OpenLibrary(OpenCollectionFile(write(lines)));
  library.IndexSongs();
  EXPECT_EQ(library.songCount(), 500);
  EXPECT_EQ(library.songStartLine(500), 1001);
}

// Hand-edited numbering: every marked song can be reached, a number without
// a marker is an empty song, a second marker for a number is ignored.
TEST_F(SongLibraryTest, OddNumberingLoadsEveryMarkedSongOnce) {
  // What one song number should give; {0, 0} stands for a number below the count that no marker
  // names.
  struct Span {
    std::int32_t start;
    std::int32_t length;
  };
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<Span> songs;  // songs 1 .. song count
  };
  const std::vector<Case> cases = {
      {"gap 1 and 3",
       {"id", "; $SONG 1", "a", "; $SONG ENDS", "; $SONG 3", "b", "c", "; $SONG ENDS"},
       {{3, 1}, {0, 0}, {6, 2}}},
      {"duplicate 1", {"id", "; $SONG 1", "a", "; $SONG ENDS", "; $SONG 1", "b", "c", "; $SONG ENDS"}, {{3, 1}}},
      {"only song 2", {"id", "; $SONG 2", "a", "; $SONG ENDS"}, {{0, 0}, {3, 1}}},
      {"numbers 0 and 501",
       {"id", "; $SONG 0", "x", "; $SONG ENDS", "; $SONG 501", "y", "; $SONG ENDS", "; $SONG 1", "a", "; $SONG ENDS"},
       {{9, 1}}},
      {"no header", {"; $SONG 1", "a", "b", "; $SONG ENDS"}, {{2, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A library that was loaded before keeps start lines from its earlier collection, so each case
    // needs its own.
    SongLibrary odd;
    odd.OpenLibrary(OpenCollectionFile(write(c.lines)));
    odd.ReadHeaders();
    ASSERT_NO_THROW(odd.IndexAndMeasureSongs());
    ASSERT_EQ(odd.songCount(), static_cast<std::int32_t>(c.songs.size()));
    for (std::size_t k = 0; k < c.songs.size(); ++k) {
      const auto song = static_cast<std::int32_t>(k + 1);
      EXPECT_EQ(odd.songStartLine(song), c.songs[k].start) << "song " << song;
      EXPECT_EQ(odd.songLength(song), c.songs[k].length) << "song " << song;
    }
  }
}

TEST_F(SongLibraryTest, AFileLongerThanTheLineCounterIsRefusedBeforeItOverflows) {
  const std::string path = write({"id", "; $SONG 1", "a", "b", "; $SONG ENDS"});
  struct Case {
    std::int32_t maxLines;
    bool refused;
  };
  // The file has five lines. With a limit of 5 the counter may end at 6, one past the last line;
  // with a limit of 4 the header pass throws while the counter stands at 5, before that line is
  // counted.
  for (const Case c : {Case{5, false}, Case{4, true}}) {
    SongLibrary limited(c.maxLines);
    limited.OpenLibrary(OpenCollectionFile(path));
    if (!c.refused) {
      limited.ReadHeaders();
      limited.IndexAndMeasureSongs();
      EXPECT_EQ(limited.lineCounter(), 6);
      continue;
    }
    try {
      limited.ReadHeaders();
      FAIL() << "a file of 5 lines read with a limit of 4";
    } catch (const TooManyLines& error) {
      EXPECT_EQ(error.maxLines(), 4);
      EXPECT_STREQ(error.what(), "it has more than 4 lines");
      EXPECT_EQ(limited.lineCounter(), 5);
    }
  }
}

TEST_F(SongLibraryTest, GotoLineMatchesReadingFromTheFirstLine) {
  std::vector<std::string> lines;
  std::string bytes;
  const char* ends[] = {"\r\n", "\n", "\r"};
  // k % 3 picks the line end, so all three kinds mix in one file. No line is empty, so a CR is not
  // followed by an LF of another line and the numbering stays clear.
  for (int k = 1; k <= 300; ++k) {
    lines.push_back("line " + std::to_string(k) + std::string(static_cast<std::size_t>(k % 7), 'x'));
    bytes += lines.back() + ends[k % 3];
  }
  library.OpenLibrary(OpenCollectionFile(writeBytes(bytes)));
  // The fixed seed repeats the same jumps on every run, forwards and backwards, so a failure can
  // be reproduced.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(1, 300);
  for (int jump = 0; jump < 400; ++jump) {
    int n = pick(random);
    library.GotoLine(n);
    ASSERT_EQ(library.lineCounter(), n);
    ASSERT_EQ(library.ReadLine(), lines[static_cast<std::size_t>(n - 1)]) << "line " << n;
    ASSERT_EQ(library.lineCounter(), n + 1);
  }
  library.GotoLine(301);
  EXPECT_TRUE(library.AtEnd());
  library.GotoLine(1);
  EXPECT_EQ(library.ReadLine(), "line 1x");
}

TEST_F(SongLibraryTest, GotoLineBeyondTheEndOrToLineZeroIsInputPastEnd) {
  library.OpenLibrary(OpenCollectionFile(write({"a", "b", "c"})));
  // With three lines, 1 to 4 can be reached. 5 is already beyond the end, and a failed jump does
  // not stop the later GotoLine(4) from working.
  for (int n : {0, -1, 5, 100}) {
    try {
      library.GotoLine(n);
      FAIL() << "GotoLine " << n;
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), err::kInputPastEndOfFile) << n;
    }
  }
  library.GotoLine(4);
  EXPECT_TRUE(library.AtEnd());
}

TEST_F(SongLibraryTest, MissingFileIsFileNotFound) {
  try {
    library.OpenLibrary(OpenCollectionFile((dir_ / "absent.tun").string()));
    FAIL();
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kFileNotFound);
  }
}

TEST_F(SongLibraryTest, AppendedTitleLeavesTheReadPositionWhereItWas) {
  std::string path = write(kExample);
  load(path);
  library.GotoLine(8);
  library.AppendSongTitle(1, "Morning~air");
  EXPECT_EQ(library.lineCounter(), 8);
  EXPECT_EQ(library.ReadLine(), "tgfedc");
  // In memory the title keeps its tilde as given. The tilde turns into a blank only when the line
  // is read from the file, as the second library shows below.
  EXPECT_EQ(library.songTitle(1), "Morning~air");
  std::string expected;
  for (const auto& line : kExample) expected += line + "\r\n";
  EXPECT_EQ(contents(path), expected + "; $SONG TITLE 1 Morning~air\r\n");

  // Read on to the end: the appended line is the file's last line now.
  library.GotoLine(15);
  EXPECT_EQ(library.ReadLine(), "; $SONG TITLE 2 Evening walk");
  EXPECT_EQ(library.ReadLine(), "; $SONG TITLE 1 Morning~air");
  EXPECT_TRUE(library.AtEnd());

  SongLibrary again;
  again.OpenLibrary(OpenCollectionFile(path));
  again.ReadHeaders();
  EXPECT_EQ(again.songTitle(1), "Morning air");
}

TEST_F(SongLibraryTest, AppendAtTheEndOfTheFileIsReadNext) {
  std::string path = write(kExample, "\n");
  load(path);
  // The example has 15 lines, so 16 is the end. Having reached it must not stick: the appended
  // line becomes readable at once.
  library.GotoLine(16);
  ASSERT_TRUE(library.AtEnd());
  library.AppendSongTitle(12, "Evening walk");
  EXPECT_EQ(library.ReadLine(), "; $SONG TITLE 12 Evening walk");
  EXPECT_TRUE(library.AtEnd());
}

TEST_F(SongLibraryTest, AppendAfterALastLineWithoutLineEndStartsANewLine) {
  std::string path = write({"id", "; $SONG 1", "c", "; $SONG ENDS", "; $EOF"}, "\r\n", false);
  load(path);
  library.GotoLine(6);  // read everything, the unended last line included
  library.AppendSongTitle(1, "Tune");
  // A line end is written first, because the title would otherwise join "; $EOF" on one line and
  // the marker line would change.
  EXPECT_EQ(contents(path), "id\r\n; $SONG 1\r\nc\r\n; $SONG ENDS\r\n; $EOF\r\n; $SONG TITLE 1 Tune\r\n");
  EXPECT_EQ(library.ReadLine(), "; $SONG TITLE 1 Tune");
  library.GotoLine(5);
  EXPECT_EQ(library.ReadLine(), "; $EOF");

  SongLibrary again;
  again.OpenLibrary(OpenCollectionFile(path));
  again.ReadHeaders();
  EXPECT_EQ(again.songTitle(1), "Tune");
}

TEST_F(SongLibraryTest, LineEndsInsideANameDoNotSplitTheTitleLine) {
  std::string path = write(kExample);
  load(path);
  library.AppendSongTitle(1, "One\r\n; $SONG 9");
  std::string expected;
  for (const auto& line : kExample) expected += line + "\r\n";
  // CR and LF each become one blank, hence two after "One". Left in, they would make "; $SONG 9" a
  // line of its own that reads as a start marker.
  EXPECT_EQ(contents(path), expected + "; $SONG TITLE 1 One  ; $SONG 9\r\n");
}

TEST_F(SongLibraryTest, AppendToARemovedFileFailsAndCreatesNothing) {
  std::string path = write(kExample);
  load(path);
  library.GotoLine(7);
  // The name is gone, but the open file stays readable until it is closed, as POSIX keeps its
  // data. The append has to fail on the missing name and must not create a new file that would
  // hold nothing but a title.
  fs::remove(path);
  EXPECT_THROW(library.AppendSongTitle(1, "Lost"), RunTimeError);
  EXPECT_FALSE(fs::exists(path));
  // The title table changes only once the write has succeeded.
  EXPECT_EQ(library.songTitle(1), "");
  // The open file still reads on from where it was.
  EXPECT_EQ(library.ReadLine(), "tcdefg");
}

TEST_F(SongLibraryTest, AppendToAReadOnlyFileFailsAndLeavesItAsItWas) {
  if (::geteuid() == 0) GTEST_SKIP() << "running as root: file permissions do not stop writes";
  std::string path = write(kExample);
  load(path);
  std::string before = contents(path);
  // Taken away after the load, so the library can already read the file and only the append meets
  // the refusal.
  fs::permissions(path, fs::perms::owner_read);
  library.GotoLine(10);
  try {
    library.AppendSongTitle(2, "Denied");
    FAIL();
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kPermissionDenied);
  }
  EXPECT_EQ(contents(path), before);
  EXPECT_EQ(library.songTitle(2), "Evening walk");
  EXPECT_EQ(library.ReadLine(), "; $SONG 2");
}

// A collection handed over as bytes (a world's, a page's) reads as the same
// bytes in a file do, and names no song: nothing in memory is written.
TEST_F(SongLibraryTest, ACollectionInMemoryReadsAsItsFileAndTakesNoTitle) {
  std::string bytes;
  for (const auto& line : kExample) bytes += line + "\r\n";
  load(writeBytes(bytes));
  SongLibrary inMemory;
  inMemory.OpenLibrary(std::make_unique<MemoryCollection>(bytes, "Town.zzt"));
  inMemory.ReadHeaders();
  inMemory.IndexAndMeasureSongs();
  EXPECT_EQ(inMemory.fileName(), "Town.zzt");
  EXPECT_EQ(inMemory.collectionTitle(), library.collectionTitle());
  ASSERT_EQ(inMemory.songCount(), 2);
  for (std::int32_t song = 1; song <= 2; ++song) {
    EXPECT_EQ(inMemory.songStartLine(song), library.songStartLine(song)) << song;
    EXPECT_EQ(inMemory.songLength(song), library.songLength(song)) << song;
    EXPECT_EQ(inMemory.songTitle(song), library.songTitle(song)) << song;
  }
  inMemory.GotoLine(7);
  try {
    inMemory.AppendSongTitle(1, "Morning");
    FAIL();
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kPermissionDenied);
  }
  EXPECT_EQ(inMemory.songTitle(1), "");
  EXPECT_EQ(inMemory.ReadLine(), "tcdefg");
  inMemory.GotoLine(16);
  EXPECT_TRUE(inMemory.AtEnd());
}

// A file-size limit makes the write stop part way, as a full disk does; the
// part written must be taken back.
TEST_F(SongLibraryTest, AppendCutShortLeavesTheFileAsItWas) {
  std::string path = write(kExample);
  load(path);
  const std::string before = contents(path);
  library.GotoLine(11);

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the size limit raises SIGXFSZ, which ends the process by default. Ignored, the
  // signal leaves the write to fail with an error the library can report.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // Ten bytes of room are fewer than the title line needs, so the write can start but not finish.
  // Only the soft limit is lowered, which lets the process raise it again.
  limited.rlim_cur = static_cast<rlim_t>(before.size() + 10);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  // The outcome is noted and checked later: a FAIL here would leave the test with the limit and
  // the ignored signal still in force for the tests that follow.
  bool threw = false;
  try {
    library.AppendSongTitle(2, "A name longer than ten bytes");
  } catch (const RunTimeError&) {
    threw = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_TRUE(threw);
  EXPECT_EQ(contents(path), before);
  EXPECT_EQ(library.songTitle(2), "Evening walk");
  EXPECT_EQ(library.ReadLine(), "icegc");
}

// Lines far longer than a read block are scanned, not built: a marker is
// found wherever it lies, also across a block's edge, and a value is cut from
// its whole line as from a short one.
TEST_F(SongLibraryTest, MarkersInLongLinesAreReadAsInShortOnes) {
  constexpr std::size_t kBlock = 64 * 1024;
  const std::string music(3 * kBlock + 5, 'c');
  for (const std::string lineEnd : {"\r\n", "\n", "\r"}) {
    // Offsets of the marker within its line: at the start, just before a multiple of the block
    // size, on it, and beyond it.
    for (const std::size_t at : {std::size_t{0}, kBlock - 4, kBlock, 2 * kBlock - 7, 2 * kBlock + 100}) {
      const std::string title = std::string(at, 'x') + "$TITLE Town";
      const std::string songTitle = std::string(at, 'w') + "$SONG TITLE 2 Evening walk";
      SongLibrary fresh;  // a load fills the tables of a fresh library
      fresh.OpenLibrary(OpenCollectionFile(
          write({"; Melotar File v1.0", title, "; $SONGS BEGIN", std::string(at, 'y') + "$SONG 1", music, music,
                 std::string(at, 'z') + "$SONG ENDS", "; $SONG 2", "tc", "; $SONG ENDS", "; $SONGS END", songTitle},
                lineEnd)));
      fresh.ReadHeaders();
      fresh.IndexAndMeasureSongs();
      const std::string where = "marker at " + std::to_string(at) + ", line end " + std::to_string(lineEnd.size());
      // A title is kept up to what any screen or JSON shows; its length is known.
      EXPECT_EQ(fresh.collectionTitle(), title.substr(9, tun::kMostKeptTextBytes - 9)) << where;
      // The length counts the whole title, also the part that is not kept. With `at` 0 the line
      // "$TITLE Town" has 11 bytes, and cutting nine by position leaves "wn", length 2.
      EXPECT_EQ(fresh.collectionTitleBytes(), static_cast<std::int64_t>(title.size() - 9)) << where;
      // A title for a one-digit song number is cut after 16 bytes, the length of "; $SONG TITLE 2
      // ". With `at` 0 the marker starts two bytes earlier, so "Evening walk" loses its first two
      // letters.
      EXPECT_EQ(fresh.songTitle(2), songTitle.substr(16, tun::kMostKeptTextBytes - 16)) << where;
      EXPECT_EQ(fresh.songCount(), 2) << where;
      EXPECT_EQ(fresh.songStartLine(1), 5) << where;
      EXPECT_EQ(fresh.songLength(1), 2) << where;
      EXPECT_EQ(fresh.songStartLine(2), 9) << where;
      EXPECT_EQ(fresh.songLength(2), 1) << where;
      fresh.GotoLine(7);
      EXPECT_TRUE(fresh.NextLineHolds("$SONG ENDS")) << where;
      // NextLineHolds only looks: the counter stays, and the line is still there to be read whole
      // afterwards.
      EXPECT_EQ(fresh.lineCounter(), 7) << where;
      fresh.GotoLine(6);
      EXPECT_FALSE(fresh.NextLineHolds("$SONG ENDS")) << where;
      EXPECT_EQ(fresh.ReadLine(), music) << where;
    }
  }
}

// A line read in pieces is the line ReadLine gives, whatever the piece size,
// and the line after it follows.
TEST_F(SongLibraryTest, ALineReadInPiecesIsTheWholeLine) {
  // Empty, one byte, a block less or more a byte, and a line over several blocks, to meet the
  // edges of a 65536-byte block.
  for (const std::size_t length : {0, 1, 65535, 65536, 65537, 200001}) {
    std::string line;
    for (std::size_t k = 0; k < length; ++k) line += static_cast<char>('a' + k % 26);
    const std::string path = write({"first", line, "after"}, "\r\n");
    for (const std::size_t pieceBytes : {1, 7, 65536, 1 << 20}) {
      library.OpenLibrary(OpenCollectionFile(path));
      library.ReadLine();
      std::string joined;
      int pieces = 0;
      // ReadLinePiece adds to `joined` and returns true with the piece that ends the line, so the
      // body runs only while more is to come.
      while (!library.ReadLinePiece(joined, pieceBytes)) {
        // From the first piece on, the counter names the line after it.
        ASSERT_EQ(library.lineCounter(), 3);
        ASSERT_LE(joined.size(), ++pieces * pieceBytes);
      }
      EXPECT_EQ(joined, line) << length << " in pieces of " << pieceBytes;
      EXPECT_EQ(library.lineCounter(), 3);
      EXPECT_EQ(library.ReadLine(), "after");
      EXPECT_THROW(library.ReadLinePiece(joined, pieceBytes), RunTimeError);
    }
  }
}

// The lines of `bytes` as the one line-end rule splits them, byte by byte.
std::vector<std::string> SplitLines(const std::string& bytes) {
  // A second, plain form of the line-end rule to test the library against. "a\r\n\rb" gives "a",
  // an empty line and "b": CR LF is one end, and the CR alone after it ends a line with nothing in
  // it.
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (bytes[k] != '\r' && bytes[k] != '\n') {
      line += bytes[k];
      continue;
    }
    if (bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') ++k;
    lines.push_back(line);
    line.clear();
  }
  // Only text left over makes a last line; a file that ends in a line end has no empty line after
  // it.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Everything a load leaves behind: values, tables, the position.
std::string LoadedState(SongLibrary& library) {
  std::string seen = "first " + library.firstLine() + "\ntitle " + library.collectionTitle() + " (" +
                     std::to_string(library.collectionTitleBytes()) + ")\ndate " + library.generationDate() +
                     "\ntime " + library.generationTime() + "\nsongs " + std::to_string(library.songCount()) +
                     ", held " + std::to_string(library.CountSongsHeld()) + "\n";
  // Goes through the whole table and not just to songCount, so that entries left from an earlier
  // load or beyond the count show up as well.
  for (std::int32_t song = 1; song <= SongLibrary::kMaxSongs; ++song) {
    if (library.songStartLine(song) == 0 && library.songLength(song) == 0 && library.songTitle(song).empty()) continue;
    seen += "song " + std::to_string(song) + " at " + std::to_string(library.songStartLine(song)) + ", " +
            std::to_string(library.songLength(song)) + " lines: " + library.songTitle(song) + "\n";
  }
  return seen + "then line " + std::to_string(library.lineCounter()) + "\n";
}

// What a load and a read-through give, as text that shows the first difference.
std::string LoadAndReadThrough(SongLibrary& library, const std::string& path) {
  library.OpenLibrary(OpenCollectionFile(path));
  library.ReadHeaders();
  library.IndexAndMeasureSongs();
  std::string seen = "first " + library.firstLine() + "\ntitle " + library.collectionTitle() + " (" +
                     std::to_string(library.collectionTitleBytes()) + ")\ndate " + library.generationDate() +
                     "\ntime " + library.generationTime() + "\nsongs " + std::to_string(library.songCount()) +
                     ", held " + std::to_string(library.CountSongsHeld()) + "\n";
  for (std::int32_t song = 1; song <= library.songCount(); ++song) {
    seen += "song " + std::to_string(song) + " at " + std::to_string(library.songStartLine(song)) + ", " +
            std::to_string(library.songLength(song)) + " lines: " + library.songTitle(song) + "\n";
  }
  // Every line, read in turn whole, in pieces and scanned, most asked first
  // whether it ends a song.
  library.GotoLine(1);
  // Each branch takes exactly one line, so the loop ends and k is the line number less 1. The mix
  // shows whether one way of reading leaves the position right for the next.
  for (int k = 0; !library.AtEnd(); ++k) {
    const std::int32_t number = library.lineCounter();
    // Every fifth line is read without that question first.
    seen += std::to_string(number) + (k % 5 != 4 && library.NextLineHolds(tun::kSongEndsMarker) ? " ends: " : ": ");
    if (k % 4 == 0) {
      seen += library.ReadLine();
    } else if (k % 4 == 1 || k % 4 == 3) {
      // Pieces of 3 bytes, or one piece larger than any line.
      std::string pieces;
      while (!library.ReadLinePiece(pieces, k % 4 == 1 ? 3 : 1000)) pieces += '|';
      seen += pieces;
    } else {
      seen += "head " + std::string(library.ScanLine({tun::kSongMarker}).head());
    }
    seen += "\n";
  }
  return seen;
}

// The read buffer's edges fall anywhere: inside a CR LF, inside a UTF-8
// sequence, inside a "; $SONG" marker, in a line longer than the buffer, at
// the very end of the file. Through every buffer size a load, the song
// table and every line read back are what one buffer holding the whole file
// gives, and the lines are the file's lines.
TEST_F(SongLibraryTest, AnyReadBufferSizeReadsAsOneBufferHoldingTheWholeFile) {
  const std::string longLine(100, 'c');
  const std::vector<std::string> files = {
      std::string(
          "; Melotar File v1.0\r\n; $TITLE Caf\xC3\xA9~du~Nord\r\n; $GENDATE 01-31-1999\n; $GENTIME 13:45:00\r") +
          "; $SONGS BEGIN\r\n; $SONG 1\r\ntcdefg\r\n\r\n" + longLine + "\n; $SONG ENDS\r; $SONG 3\r\r\nq.c#d!\r\n" +
          "x; $SONG ENDS\r\n; $SONG 700\n; $SONG ENDS\r\n; $SONGS END\r\n; $SONG TITLE 1 \xE2\x99\xAA Evening\r\n" +
          "; $SONG TITLE 3 " + longLine + "\r\n; $SONG 4\r\nlast line without its end",
      "; $SONG 1\rc\r\n\n\r; $SONG ENDS\r\r",
      // Bytes one bit away from CR and LF, NULs and bytes with the top bit set.
      std::string("; $SONG 1\x0c\r\n\x0b\x0e\x8d\x8a") + '\0' + "c\n\x0d\x0c\x0b\x09\x1d\x2a\r\n; $SONG ENDS\x0b" +
          std::string(70, '\x0c') + "\n\xff\x0a",
  };
  for (const std::string& bytes : files) {
    const std::string path = writeBytes(bytes);
    SongLibrary whole;
    const std::string expected = LoadAndReadThrough(whole, path);
    ASSERT_EQ(whole.lineCounter() - 1, static_cast<std::int32_t>(SplitLines(bytes).size()));
    // With a buffer of one byte each CR LF and each marker is split; the larger sizes shift the
    // edges through the file.
    for (std::size_t bufferBytes = 1; bufferBytes <= 40; ++bufferBytes) {
      SongLibrary small(SongLibrary::kMaxLines, bufferBytes);
      ASSERT_EQ(LoadAndReadThrough(small, path), expected) << "buffer of " << bufferBytes << " bytes";
      SongLibrary onePass(SongLibrary::kMaxLines, bufferBytes);
      onePass.OpenLibrary(OpenCollectionFile(path));
      onePass.LoadCollection();
      SongLibrary passes(SongLibrary::kMaxLines, bufferBytes);
      passes.OpenLibrary(OpenCollectionFile(path));
      passes.ReadHeaders();
      passes.IndexAndMeasureSongs();
      ASSERT_EQ(LoadedState(onePass), LoadedState(passes)) << "buffer of " << bufferBytes << " bytes";
    }
    // Each line read back is the file's line.
    whole.GotoLine(1);
    for (const std::string& line : SplitLines(bytes)) EXPECT_EQ(whole.ReadLine(), line);
    EXPECT_TRUE(whole.AtEnd());
  }
  SongLibrary one;
  const std::string first = LoadAndReadThrough(one, writeBytes(files[0]));
  EXPECT_EQ(one.collectionTitle(), "Caf\xC3\xA9 du Nord");
  EXPECT_EQ(one.songTitle(1), "\xE2\x99\xAA Evening");
  EXPECT_EQ(one.songTitle(3), longLine);
  // Song 4 stands after the end of the songs; 700 is held past the tables;
  // "; $SONG 3" ends at a CR alone, so the CR LF after it ends an empty line.
  EXPECT_EQ(one.songCount(), 3);
  // The two counts agree here for different reasons: 3 is the highest number within the tables,
  // while three songs are held, those marked 1, 3 and 700.
  EXPECT_EQ(one.CountSongsHeld(), 3);
  EXPECT_EQ(one.songLength(1), 3);
  EXPECT_EQ(one.songLength(3), 2);
  EXPECT_NE(first.find("\n12: \n13: q.c#d!\n14 ends: x; |$SO|NG |END|S\n"), std::string::npos) << first;
}

// The one-pass load gives what the header pass, the index pass and the
// measuring pass give one after the other, on collections where the passes'
// rules meet: an end marker on a start line, songs that run into each other
// or to the end of the file, songs after the end of the index, numbers
// repeated or past the tables, titles and markers on the first line.
TEST_F(SongLibraryTest, OnePassLoadGivesWhatThePassesGive) {
  // The last part of the test picks collections 4 and 5 by index, so a new entry belongs at the
  // end of the list.
  const std::vector<std::vector<std::string>> collections = {
      kExample,
      {},
      {"; $SONG 1"},
      {"; $TITLE first line is no title $SONG 2", "c", "; $SONG ENDS"},
      {"; $SONG 1", "c", "; $SONG 2 $SONG ENDS", "d", "e", "; $SONG ENDS", "f"},
      {"; $SONG 3", "c", "; $SONG 1", "d", "; $SONG ENDS", "; $SONG 3", "e", "; $SONG ENDS"},
      {"; $SONG 2", "c", "; $SONGS END", "d", "; $SONG 4", "e", "; $SONG ENDS"},
      {"; $SONG 1", "c", "; $SONGS END $SONG ENDS", "; $SONG 2"},
      {"; $SONG 700", "c", "; $SONG 5", "; $SONG 0", "; $SONG TITLE 5 Five", "; $SONG ENDS", "; $SONG 9", "x"},
      {"; $SONG 1", "; $SONG ENDS", "; $SONG 2", "; $SONG ENDS", "; $SONGS BEGIN", "; $SONG 3", "c"},
      {"header", "; $GENDATE 1999 ; $TITLE both", "; $SONG 1", "a", "b", "; $SONG ENDS", "; $SONG 1", "c"},
  };
  for (const auto& lines : collections) {
    for (const bool endLast : {true, false}) {
      const std::string path = write(lines, "\r\n", endLast);
      SongLibrary passes;
      passes.OpenLibrary(OpenCollectionFile(path));
      passes.ReadHeaders();
      passes.IndexAndMeasureSongs();
      SongLibrary onePass;
      onePass.OpenLibrary(OpenCollectionFile(path));
      onePass.LoadCollection();
      const std::string where = lines.empty() ? std::string("empty file") : lines.front() + "...";
      EXPECT_EQ(LoadedState(onePass), LoadedState(passes)) << where;
      // Both read on from the same line.
      if (!passes.AtEnd()) {
        EXPECT_EQ(onePass.ReadLine(), passes.ReadLine()) << where;
      }
      EXPECT_EQ(onePass.AtEnd(), passes.AtEnd()) << where;
    }
  }
  // A library loaded before keeps the start lines of its first collection,
  // in the one pass as in the passes.
  SongLibrary passes;
  SongLibrary onePass;
  // The first collection marks songs 3 and 1, the second 1 and 2. Song 3 is then a leftover, which
  // LoadedState shows because it walks the whole table.
  for (const auto& lines : {collections[5], collections[4]}) {
    const std::string path = write(lines);
    passes.OpenLibrary(OpenCollectionFile(path));
    passes.ReadHeaders();
    passes.IndexAndMeasureSongs();
    onePass.OpenLibrary(OpenCollectionFile(path));
    onePass.LoadCollection();
    EXPECT_EQ(LoadedState(onePass), LoadedState(passes));
  }
}

TEST(SongLibraryText, WordAfterTrimsAndCutsAtTheFirstBlank) {
  struct Case {
    const char* line;
    const char* marker;
    const char* word;
  };
  // The trailing blank in "$SONG " keeps "$SONGS END" from matching it. A title line does match,
  // but its word is TITLE, which has no number and so is not taken for a song.
  const std::vector<Case> cases = {
      {"; $SONG 12", "$SONG ", "12"},
      {"; $SONG   7  x", "$SONG ", "7"},
      {"; $SONGS END", "$SONGS", "END"},
      {"; $SONGS BEGIN", "$SONGS", "BEGIN"},
      {"; $SONG TITLE 3 A b", "$SONG ", "TITLE"},
      {"; $SONG ", "$SONG ", ""},
      {"$SONG 1 $SONG 2", "$SONG ", "1"},
      {"no marker", "$SONG ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SongLibrary::WordAfter(c.line, c.marker), c.word) << c.line;
}

TEST(SongLibraryText, NumericValueIsTheLeadingNumber) {
  EXPECT_EQ(SongLibrary::NumericValue("12"), 12);
  EXPECT_EQ(SongLibrary::NumericValue("12abc"), 12);
  EXPECT_EQ(SongLibrary::NumericValue("abc"), 0);
  EXPECT_EQ(SongLibrary::NumericValue(""), 0);
  // A number too long for 32 bits must not wrap round to a small one, or it would pass for a song
  // in the tables.
  EXPECT_GT(SongLibrary::NumericValue("99999999999999"), SongLibrary::kMaxSongs);
  EXPECT_EQ(SongLibrary::TildeToSpace("a~b~~c"), "a b  c");
}

}  // namespace
}  // namespace melotar

namespace melotar {
namespace {

const std::initializer_list<std::string_view> kScannedMarkers = {tun::kTitleMarker,           tun::kGenDateMarker,
                                                                 tun::kSongTitleNumberMarker, tun::kSongsWordMarker,
                                                                 tun::kSongsMarker,           tun::kSongMarker};

// Every answer of `scanned` is what the whole line `line` gives.
void ExpectAnswersOfTheWholeLine(const ScannedLine& scanned, const std::string& line, const std::string& where) {
  bool any = false;
  for (std::string_view marker : kScannedMarkers) {
    const bool holds = line.find(marker) != std::string::npos;
    any = any || holds;
    EXPECT_EQ(scanned.holds(marker), holds) << where << ", " << marker;
    EXPECT_EQ(scanned.wordAfter(marker), SongLibrary::WordAfter(line, marker)) << where << ", " << marker;
  }
  EXPECT_EQ(scanned.holdsAny(), any) << where;
  // Equal to the whole line only because the lines used here are shorter than the 64 bytes the
  // scanners keep.
  EXPECT_EQ(scanned.head(), line) << where;
  // The check on the size is needed because substr throws when asked to start past the end.
  EXPECT_EQ(std::string(scanned.withoutFirst(9)), line.size() > 9 ? line.substr(9) : "") << where;
  EXPECT_EQ(scanned.lengthBytes(), static_cast<std::int64_t>(line.size())) << where;
}

// A line scanned in pieces of any size, or where it lies whole, answers as
// the whole line does; so does one object scanning line after line, and a
// line scanned in place once its own copy is kept and the text it lay in is
// gone.
TEST(ScannedLineTest, PiecesOfAnySizeAnswerAsTheWholeLine) {
  const std::vector<std::string> lines = {
      "; $TITLE Old~Town",    "; $SONG TITLE 12 Evening walk",
      "xx$SONGSX $SONGS END",  // "$SONGS" first stands before "$SONGS "
      "$SONG $SONG 7",        "  $GENDATE   1999~01~31 later", "no marker at all", "$GENDATE", "",
  };
  // This one scanner goes through every line and way of scanning, so anything left from an earlier
  // line would show as a wrong answer.
  ScannedLine reused(kScannedMarkers, 64);
  for (const std::string& line : lines) {
    for (const std::size_t pieceBytes : {1, 2, 3, 7, 1000}) {
      ScannedLine scanned(kScannedMarkers, 64);
      reused.restart();
      for (std::size_t at = 0; at < line.size(); at += pieceBytes) {
        scanned.add(std::string_view(line).substr(at, pieceBytes));
        reused.add(std::string_view(line).substr(at, pieceBytes));
      }
      const std::string where = line + " in pieces of " + std::to_string(pieceBytes);
      ExpectAnswersOfTheWholeLine(scanned, line, where);
      ExpectAnswersOfTheWholeLine(reused, line, where + ", scanned after other lines");
    }
    std::string lying = line;
    ScannedLine inPlace(kScannedMarkers, 64);
    inPlace.scanInPlace(lying);
    ExpectAnswersOfTheWholeLine(inPlace, line, line + " in place");
    // No restart before this: scanInPlace begins a new line by itself.
    reused.scanInPlace(lying);
    ExpectAnswersOfTheWholeLine(reused, line, line + " in place after other lines");
    inPlace.keepOwnCopy();
    // Pieces added to a line scanned in place go on from its end.
    reused.keepOwnCopy();
    reused.add(" $SONG 5");
    // Overwrites the text in place, with its size unchanged. A scanner still reading from there
    // would answer with # characters; keepOwnCopy has to come before.
    lying.assign(lying.size(), '#');
    ExpectAnswersOfTheWholeLine(inPlace, line, line + " in place, then kept");
    ExpectAnswersOfTheWholeLine(reused, line + " $SONG 5", line + " in place, kept, then a piece added");
  }
}

TEST(ScannedLineTest, KeepsOnlyTheStartAndTheTextAfterEachMarker) {
  const std::string line = "; $TITLE " + std::string(1000, 'a') + " $GENDATE " + std::string(1000, 'd');
  // With a limit of 16 the scanner keeps the first 16 bytes of the line and 16 of each word. The
  // date begins at byte 1019, far beyond the head, so it has to be kept on its own as the line
  // goes by.
  ScannedLine scanned({tun::kTitleMarker, tun::kGenDateMarker}, 16);
  for (std::size_t at = 0; at < line.size(); at += 100) scanned.add(std::string_view(line).substr(at, 100));
  EXPECT_EQ(scanned.head(), line.substr(0, 16));
  EXPECT_TRUE(scanned.cut());
  EXPECT_EQ(scanned.lengthBytes(), static_cast<std::int64_t>(line.size()));
  EXPECT_EQ(scanned.wordAfter(tun::kTitleMarker), std::string(16, 'a'));
  EXPECT_EQ(scanned.wordAfter(tun::kGenDateMarker), std::string(16, 'd'));
}

}  // namespace
}  // namespace melotar
