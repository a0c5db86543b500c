/*
 * Runs the whole question-and-answer dialogue of RunTunemine against in-memory streams and real
 * files in a temporary directory, then checks the exit status, the text shown and the TUN file
 * written. The fixture writes a small world file before each test and offers two ways in: run
 * feeds piped text, and runOnTerminal imitates a terminal that echoes each line as it is read.
 * TerminalRows replays the captured output, cursor moves included, into the rows a user would see.
 * Date, time and clock are fixed so that transcripts can be compared exactly. The last tests check
 * the error messages and the number parsing directly, without the dialogue.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "TunemineTestSupport.h"
#include "common/AsciiText.h"
#include "support/TempDirectory.h"
#include "tunemine/Dialogue.h"
#include "tunemine/ErrorRoutine.h"

namespace melotar {
namespace {

namespace fs = std::filesystem;

using melotar::testing::readFile;
using melotar::testing::writeFile;

// Answers typed at a terminal: each line, when the program reads it, is also
// echoed to `echo`, as the terminal's own echo would show it.
class TypedAnswers : public std::streambuf {
 public:
  // The lines are copied, but the echo stream is held by reference and must outlive this buffer.
  TypedAnswers(const std::vector<std::string>& lines, std::ostream& echo) : lines_(lines), echo_(echo) {}

 protected:
  // Hands out one line per refill, so an answer is echoed when the program reaches for it, after
  // the question has been written. Supplying the lines together would put the echoes ahead of
  // their questions.
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (next_ == lines_.size()) return traits_type::eof();
    current_ = lines_[next_++] + "\n";
    echo_ << current_;
    // The get area points into current_, which must therefore stay unchanged until the next
    // refill, when the line has been used up.
    setg(current_.data(), current_.data(), current_.data() + current_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::vector<std::string> lines_;
  std::ostream& echo_;
  std::size_t next_ = 0;
  std::string current_;
};

// The rows a terminal of `columns` shows for what the program wrote (and the
// terminal echoed): text, line breaks, carriage returns, the cursor moves and
// erases the console sends, the wrap after a full row; colours are passed over.
std::vector<std::string> TerminalRows(const std::string& output, int columns) {
  // There is one row from the start, so output without a line break still yields a row.
  std::vector<std::string> rows(1);
  std::size_t row = 0;
  int col = 0;
  // Adds rows on demand, since the cursor may move below the last row written. A later call can
  // reallocate the vector, so the returned reference must not be kept across it.
  const auto rowAt = [&](std::size_t r) -> std::string& {
    if (rows.size() <= r) rows.resize(r + 1);
    return rows[r];
  };
  for (std::size_t i = 0; i < output.size(); ++i) {
    const char c = output[i];
    if (c == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
      // The sequence runs to its first letter. If the output breaks off before one, end equals the
      // size, where a const string reads as a null character, so the default case takes it and the
      // loop ends.
      std::size_t end = i + 2;
      while (end < output.size() && !std::isalpha(static_cast<unsigned char>(output[end]))) ++end;
      const std::string arguments = output.substr(i + 2, end - i - 2);
      // A missing number counts as 1. Reading stops at the first number: "4A" gives 4, and
      // "0;97;44m" gives 0, which does not matter because colours fall to the default case.
      const int n =
          arguments.empty() || !std::isdigit(static_cast<unsigned char>(arguments[0])) ? 1 : std::stoi(arguments);
      switch (output[end]) {
        // The row is unsigned, so the move is capped at the rows above; going up 4 from row 2 ends
        // on row 0 and does not wrap round.
        case 'A': row -= std::min<std::size_t>(row, static_cast<std::size_t>(n)); break;
        case 'B': row += static_cast<std::size_t>(n); break;
        case 'C': col = std::min(columns - 1, col + n); break;
        // Cuts the row at the cursor. The minimum keeps a row shorter than the cursor column from
        // being lengthened instead.
        case 'K': rowAt(row).resize(std::min<std::size_t>(rowAt(row).size(), static_cast<std::size_t>(col))); break;
        case 'J': rows.assign(1, ""); break;
        case 'H': row = 0, col = 0; break;
        default: break;
      }
      i = end;
      continue;
    }
    if (c == '\r') {
      col = std::min(col, columns - 1) - std::min(col, columns - 1);
    } else if (c == '\n') {
      ++row;
      col = 0;
    } else {
      // The wrap waits for the next character. At 80 columns, 80 characters and a line break
      // therefore use one row, while an 81st character starts the next.
      if (col == columns) {
        ++row;
        col = 0;
      }
      std::string& text = rowAt(row);
      // Fills the gap with blanks when the cursor stands beyond the end of the row; text already
      // there is overwritten in place.
      if (text.size() <= static_cast<std::size_t>(col)) text.resize(static_cast<std::size_t>(col) + 1, ' ');
      text[static_cast<std::size_t>(col)] = c;
      ++col;
    }
  }
  return rows;
}

// What one run leaves behind. runOnTerminal does not fill unreadInput, so it is meaningful just
// for piped runs.
struct Outcome {
  int status = -1;
  std::string screen;
  std::string unreadInput;
};

class TunemineDialogue : public ::testing::Test {
 protected:
  // Writes a fresh world for each test, so one that damages it cannot affect another.
  void SetUp() override {
    world_ = dir_ / "WORLD.ZZT";
    writeFile(world_, kWorld);
  }

  // Plays one dialogue with piped answers, one a line. By default the console echoes them itself,
  // since no terminal does so; given holds answers supplied in advance.
  Outcome run(const std::string& answers, ConsoleMode mode = {.terminal = false, .echoAnswers = true},
              const GivenAnswers& given = {}) {
    std::istringstream in(answers);
    std::ostringstream out;
    Console console(in, out, mode);
    // These values reach the $GENDATE and $GENTIME lines of the output file. The clock stands
    // still, so no elapsed time can alter the transcript.
    TunemineEnvironment environment{
        .dateAndTime = [] { return std::pair<std::string, std::string>("01-31-1999", "13:45:00"); },
        .steadyClock = [] { return std::chrono::steady_clock::time_point{}; },
    };
    Outcome result;
    result.status = RunTunemine(console, environment, given);
    // With NUL as the delimiter, getline takes the rest of the input across line breaks, which
    // shows what the dialogue left unread.
    std::getline(in, result.unreadInput, '\0');
    result.screen = out.str();
    return result;
  }

  // On a terminal of `columns` that echoes what is typed.
  Outcome runOnTerminal(const std::vector<std::string>& answers, int columns, bool colours = true) {
    std::ostringstream out;
    // The typed answers echo into the same stream the program writes to, so questions and answers
    // end up in the order a user would see them. The console's own echo stays off, or each answer
    // would show twice.
    TypedAnswers typed(answers, out);
    std::istream in(&typed);
    Console console(in, out, {.terminal = true, .colours = colours, .echoAnswers = false, .columns = columns});
    TunemineEnvironment environment{
        .dateAndTime = [] { return std::pair<std::string, std::string>("01-31-1999", "13:45:00"); },
        .steadyClock = [] { return std::chrono::steady_clock::time_point{}; },
    };
    Outcome result;
    result.status = RunTunemine(console, environment);
    result.screen = out.str();
    return result;
  }

  std::string path(const char* name) const { return (dir_ / name).string(); }
  // Counts directory entries of any kind; 1 means that only the world file is there.
  int filesInDir() const { return static_cast<int>(std::distance(fs::directory_iterator(dir_), {})); }

  // Song 1 holds a 6- and a 7-character line; a 5-character line is never kept.
  static constexpr const char* kWorld =
      "\x01\x02"
      "board\r#play cdefga\r#play cdefgab\r#play cdefg\r";
  // Must be declared before dir_, whose initialiser reads its path, as members are initialised in
  // order of declaration.
  melotar::testing::TempDirectory tempDirectory_;
  fs::path dir_ = tempDirectory_.path();
  fs::path world_;
};

TEST_F(TunemineDialogue, PipedAnswersGiveTheWholeTranscript) {
  // The four answers are the world, the output, the set name and Enter alone for the length.
  const auto r = run(world_.string() + "\n" + path("out.tun") + "\nTown\n\n");
  EXPECT_EQ(r.status, kTunemineDone);
  const std::string expected =
      "Melotar Ripper v2.10 - music from ZZT worlds, by the Melotar developers\n"
      "\n"
      "This program extracts music from ZZT world files, writing to a single TUN file\n"
      "containing one or more songs, playable with the Melotar Player. \n"
      "The search will attempt to detect and extract full songs, and distinguish \n"
      "between full songs and sound effects.\n"
      "\n"
      "ZZT world to extract from (Enter to cancel)? " +
      world_.string() +
      "\n"
      "Output .TUN file to extract to? " +
      path("out.tun") +
      "\n"
      "Song set name / world name? Town\n"
      "Minimum line length?\n"
      "This program will only extract lines of music that are longer than the minimum\n"
      "line length. This is useful for skipping over short sound effects that should\n"
      "not be included in the song file. Press enter to set it to the default of 6.\n"
      "Minimum line length? \n"
      "Minimum line length? 6\n"
      "\n"
      "Maximum song line proximity is set to 4.\n"
      "Now converting, please wait...\n"
      "\n"
      "Virtual line: 4  byte 47 of 47 - Songs found: 1 \n"
      "Complete.\n"
      "Thanks for using the Melotar Ripper!\n"
      "\n";
  // The world is 47 bytes in four lines ended by CR: 2 + 6 for the first, then 13, 14 and 12. The
  // fourth, with its 5 notes, falls below the default length of 6, so the file written below holds
  // two lines of music.
  EXPECT_EQ(r.screen, expected);
  EXPECT_EQ(r.screen.find('\x1b'), std::string::npos);
  EXPECT_EQ(readFile(dir_ / "out.tun"),
            "; Melotar File v1.0\r\n; $TITLE Town\r\n; $GENDATE 01-31-1999\r\n; $GENTIME 13:45:00\r\n"
            "; $SONGS BEGIN\r\n; $SONG 1\r\ncdefga\r\ncdefgab\r\n; $SONG ENDS\r\n; $SONGS END\r\n; $EOF\r\n");
}

// Answers given on the command line are shown after their questions and not
// read; the others are asked as usual. The piped input holds one spare line
// past the answers still asked, which must be left unread.
TEST_F(TunemineDialogue, GivenAnswersAreNotAsked) {
  // One mix of given and typed answers. A givenCount of 1 supplies the world, 3 adds the output
  // and the set name, and 4 adds the length as well.
  struct Case {
    const char* name;
    int givenCount;
    std::string pipedAnswers;
    std::int32_t givenLength;
    const char* lengthLine;
    bool explanationShown;
    const char* keptLine;  // the 7-character line is kept by every length asked here
  };
  const std::string out = path("out.tun");
  const Case cases[] = {
      {"world only", 1, out + "\nTown\n7\n", 0, "Minimum line length? 7\n", true, "cdefgab"},
      {"world, output, set", 3, "7\n", 0, "Minimum line length? 7\n", true, "cdefgab"},
      {"all four", 4, "", 7, "Minimum line length? 7\n", false, "cdefgab"},
      {"all four, length 0", 4, "", 0, "Minimum line length? 6\n", false, "cdefga\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the file of the previous case could satisfy the checks on this one.
    fs::remove(out);
    GivenAnswers given;
    given.world = world_.string();
    if (c.givenCount >= 3) {
      given.output = out;
      given.setName = "Town, Set";  // a comma is kept in a given answer
    }
    // A given 0 stands for the default of 6, just as a typed 0 does. It differs from no value at
    // all, which makes the dialogue ask.
    if (c.givenCount == 4) given.minimumLineLength = c.givenLength;
    const auto r = run(c.pipedAnswers + "spare\n", {.terminal = false, .echoAnswers = true}, given);
    EXPECT_EQ(r.status, kTunemineDone);
    // If a question had been asked in spite of a given answer, it would have swallowed this line.
    EXPECT_EQ(r.unreadInput, "spare\n");
    EXPECT_NE(r.screen.find("ZZT world to extract from (Enter to cancel)? " + world_.string() +
                            "\n"
                            "Output .TUN file to extract to? " +
                            out + "\n"),
              std::string::npos)
        << r.screen;
    EXPECT_NE(r.screen.find(c.lengthLine), std::string::npos) << r.screen;
    // The explanation belongs to asking for the length, so it is absent when the length is given.
    EXPECT_EQ(r.screen.find("Press enter to set it") != std::string::npos, c.explanationShown) << r.screen;
    EXPECT_NE(r.screen.find("Complete.\n"), std::string::npos) << r.screen;
    const std::string tun = readFile(out);
    EXPECT_NE(tun.find(c.givenCount >= 3 ? "; $TITLE Town, Set\r\n" : "; $TITLE Town\r\n"), std::string::npos) << tun;
    EXPECT_NE(tun.find(c.keptLine), std::string::npos) << tun;
    // The 6-character line survives just in the last case, where 0 turns into 6; the other cases
    // use 7.
    EXPECT_EQ(tun.find("\r\ncdefga\r\n") != std::string::npos, c.givenLength == 0 && c.givenCount == 4) << tun;
  }
}

// A given world that is missing ends as a typed one does, before any other question.
TEST_F(TunemineDialogue, GivenMissingWorldOrEmptyWorld) {
  GivenAnswers missing;
  missing.world = path("NONE.ZZT");
  auto r = run("spare\n", {.terminal = false, .echoAnswers = true}, missing);
  EXPECT_EQ(r.status, kTunemineFailed);
  EXPECT_NE(r.screen.find("? " + path("NONE.ZZT") + "\n\nError: File not found.\n"), std::string::npos) << r.screen;
  // The spare line is still there, so the run ended without asking anything.
  EXPECT_EQ(r.unreadInput, "spare\n");

  GivenAnswers empty;
  empty.world = "";
  r = run("spare\n", {.terminal = false, .echoAnswers = true}, empty);
  EXPECT_EQ(r.status, kTunemineDone);
  EXPECT_NE(r.screen.find("\nAborting operation.\n"), std::string::npos) << r.screen;
  EXPECT_EQ(filesInDir(), 1) << "only the world file";
}

TEST_F(TunemineDialogue, EmptyFirstAnswerAborts) {
  // Enter alone, blanks alone and the end of the input count alike as an empty answer.
  for (const char* answers : {"\n", "   \n", ""}) {
    const auto r = run(answers);
    EXPECT_EQ(r.status, kTunemineDone) << answers;
    // The echo repeats the line break of the answer. With no input at all there is none to repeat,
    // yet the row still ends, so the expected text adds one.
    EXPECT_NE(r.screen.find(std::string("(Enter to cancel)? ") + answers + (*answers ? "" : "\n") +
                            "\nAborting operation.\n"),
              std::string::npos)
        << r.screen;
    EXPECT_EQ(r.screen.find("Output .TUN"), std::string::npos);
    EXPECT_EQ(filesInDir(), 1) << "only the world file";
  }
}

TEST_F(TunemineDialogue, MissingOrEmptyWorldIsNotFound) {
  writeFile(dir_ / "EMPTY.ZZT", "");
  fs::create_directory(dir_ / "SUBDIR");
  // An empty file and a directory are reported in the same way as a name that does not exist.
  for (const std::string& world : {path("NONE.ZZT"), path("EMPTY.ZZT"), path("SUBDIR")}) {
    const auto r = run(world + "\n" + path("out.tun") + "\nx\n\n");
    EXPECT_EQ(r.status, kTunemineFailed) << world;
    EXPECT_NE(r.screen.find("? " + world + "\n\nError: File not found.\n"), std::string::npos) << r.screen;
    EXPECT_EQ(r.screen.find("Output .TUN"), std::string::npos) << world;
    EXPECT_FALSE(fs::exists(dir_ / "out.tun")) << world;
  }
  // Looking for the world must not create it.
  EXPECT_FALSE(fs::exists(dir_ / "NONE.ZZT"));
  EXPECT_EQ(fs::file_size(dir_ / "EMPTY.ZZT"), 0u);
}

TEST_F(TunemineDialogue, AnswersWithACommaAreAskedAgain) {
  // In order: a refused world, the world with blanks round it that are trimmed, a refused output
  // and a good one, a refused set name and a good one, a refused length and then Enter.
  const auto r = run("a,b\n  " + world_.string() + "  \n" + path("x,y.tun") + "\n" + path("out.tun") +
                     "\nOld, Town\nOld Town\n1,5\n\n");
  EXPECT_EQ(r.status, kTunemineDone);
  EXPECT_NE(r.screen.find("(Enter to cancel)? a,b\nRedo from start\nZZT world to extract from"), std::string::npos)
      << r.screen;
  EXPECT_NE(r.screen.find("? Old, Town\nRedo from start\nSong set name / world name? Old Town\n"), std::string::npos);
  // The length question differs from the others: a refused answer brings the question back without
  // "Redo from start".
  EXPECT_NE(r.screen.find("Minimum line length? 1,5\nMinimum line length? \nMinimum line length? 6"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "x,y.tun"));
  EXPECT_NE(readFile(dir_ / "out.tun").find("; $TITLE Old Town\r\n"), std::string::npos);
}

TEST_F(TunemineDialogue, AnswersHoldingANulByteAreAskedAgainAndEchoedVisibly) {
  // Built by count, because a literal converted to a string would end at its NUL.
  const std::string nul(1, '\0');
  const auto r = run(world_.string() + "\n" + path("out") + nul + ".tun\n" + path("out.tun") + "\nTown\x1b]2;X\a\n\n");
  EXPECT_EQ(r.status, kTunemineDone);
  EXPECT_NE(r.screen.find("out^@.tun\nRedo from start\nOutput .TUN file"), std::string::npos) << r.screen;
  // A file of this name would mean that the answer had been cut off at the NUL and used.
  EXPECT_FALSE(fs::exists(dir_ / "out"));
  // The echo of a piped answer shows its control bytes as stand-ins.
  EXPECT_NE(r.screen.find("Song set name / world name? Town^[]2;X^G\n"), std::string::npos) << r.screen;
  for (char c : r.screen) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << int(c);
  EXPECT_NE(readFile(dir_ / "out.tun").find("; $TITLE Town\x1b]2;X\a\r\n"), std::string::npos);
}

// Names given as arguments are shown as typed ones are echoed: no ESC, BEL,
// CR or C1 control (U+009B in UTF-8) reaches the terminal.
TEST_F(TunemineDialogue, GivenAnswersAreShownWithControlBytesAsStandIns) {
  // The literal is split before "2J" because a hex escape takes in as many hex digits as follow,
  // and would swallow the 2.
  const std::string hostile =
      "x\x1b]2;PWNED\a\r\b\xc2\x9b"
      "2J";
  GivenAnswers given;
  given.world = world_.string();
  given.output = path("out.tun");
  given.setName = "Town" + hostile;
  given.minimumLineLength = 0;
  auto r = run("", {.terminal = false, .echoAnswers = true}, given);
  EXPECT_EQ(r.status, kTunemineDone) << r.screen;
  // ESC shows as ^[, BEL as ^G, CR as ^M and backspace as ^H. The two bytes of U+009B show
  // together as M-^[, since 0x9b less 0x80 is 0x1b, the code of ESC.
  EXPECT_NE(r.screen.find("Song set name / world name? Townx^[]2;PWNED^G^M^HM-^[2J\n"), std::string::npos) << r.screen;

  given.world = path("missing") + hostile;
  r = run("", {.terminal = false, .echoAnswers = true}, given);
  EXPECT_EQ(r.status, kTunemineFailed);
  EXPECT_NE(r.screen.find("missingx^[]2;PWNED^G^M^HM-^[2J\n"), std::string::npos) << r.screen;
  for (const char c : r.screen) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE((byte >= 0x20 && byte != 0x7f) || c == '\n') << int(byte);
    EXPECT_FALSE(byte == 0xc2) << "no C1 control in UTF-8";
  }
  // The file keeps the name as given.
  EXPECT_NE(readFile(dir_ / "out.tun").find("; $TITLE Town" + hostile + "\r\n"), std::string::npos);
}

TEST_F(TunemineDialogue, AFifoOrADeviceAsOutputIsABadFileNameAndNeverBlocks) {
  // Opening a FIFO for writing waits for a reader, and none exists here. A program that tried it
  // would hang this test instead of failing it.
  ASSERT_EQ(::mkfifo(path("fifo.tun").c_str(), 0600), 0);
  // The link shows that the kind of its target decides, not the link itself.
  fs::create_symlink("/dev/null", dir_ / "null.tun");
  for (const char* name : {"fifo.tun", "null.tun"}) {
    SCOPED_TRACE(name);
    const auto r = run(world_.string() + "\n" + path(name) + "\nTown\n\n");
    EXPECT_NE(r.screen.find("\nError: Bad filename.\n"), std::string::npos) << r.screen;
  }
}

TEST_F(TunemineDialogue, MinimumLengthAnswers) {
  const struct {
    const char* answers;  // to the length question, one a line
    const char* kept;     // the music lines written
    const char* shown;    // the question row's last text
  } cases[] = {
      {"\n", "cdefga\r\ncdefgab\r\n", "Minimum line length? 6"},
      {"0\n", "cdefga\r\ncdefgab\r\n", "Minimum line length? 6"},
      {"7\n", "cdefgab\r\n", "Minimum line length? 7\n"},
      {" +7 \n", "cdefgab\r\n", "Minimum line length?  +7 \n"},
      {"5\n", "cdefga\r\ncdefgab\r\ncdefg\r\n", "Minimum line length? 5\n"},
      {"seven\n7.5\n99999999999\n8\n", "", "Minimum line length? 8\n"},
      {"abc\n", "cdefga\r\ncdefgab\r\n", "Minimum line length? 6"},  // end of input counts as empty
  };
  // Text, fractions and numbers too large for 32 bits are refused until an acceptable answer
  // comes: "seven", "7.5" and 99999999999 are passed over for 8. A length of 8 exceeds the longest
  // line of 7, so nothing is kept. A sign and surrounding blanks are accepted, as in " +7 ".
  for (const auto& c : cases) {
    fs::remove(dir_ / "out.tun");
    const auto r = run(world_.string() + "\n" + path("out.tun") + "\nTown\n" + c.answers);
    EXPECT_EQ(r.status, kTunemineDone) << c.answers;
    EXPECT_NE(r.screen.find(c.shown), std::string::npos) << c.answers << r.screen;
    const std::string tun = readFile(dir_ / "out.tun");
    // When no line is kept, the "$SONG 1" heading is absent too, while the "$SONG ENDS" line is
    // still expected.
    const std::string songs = *c.kept ? std::string("; $SONG 1\r\n") + c.kept : "";
    EXPECT_NE(tun.find("; $SONGS BEGIN\r\n" + songs + "; $SONG ENDS\r\n; $SONGS END"), std::string::npos)
        << c.answers << tun;
  }
}

TEST_F(TunemineDialogue, OutputNamingTheWorldIsRefusedAndTheWorldUntouched) {
  fs::create_hard_link(world_, dir_ / "HARD.ZZT");
  fs::create_symlink(world_, dir_ / "SOFT.TUN");
  const std::string sameWorld = (dir_ / "." / "WORLD.ZZT").string();
  // The four names reach one file by its own path, by a path with an extra ".", by a hard link and
  // by a symbolic link. Comparing the names as text would catch just the first.
  for (const std::string& output : {world_.string(), sameWorld, path("HARD.ZZT"), path("SOFT.TUN")}) {
    const auto r = run(world_.string() + "\n" + output + "\nTown\n\n");
    EXPECT_EQ(r.status, kTunemineFailed) << output;
    EXPECT_NE(r.screen.find("please wait...\n\n\nError: Device I/O error.\n"), std::string::npos) << r.screen;
    // The world must be intact, so the refusal has to come before the output is opened for
    // truncation.
    EXPECT_EQ(readFile(world_), kWorld) << output;
  }
  // The world reached through a symbolic link is the same world.
  const auto r = run(path("SOFT.TUN") + "\n" + world_.string() + "\nTown\n\n");
  EXPECT_NE(r.screen.find("Error: Device I/O error."), std::string::npos);
  EXPECT_EQ(readFile(world_), kWorld);
}

// An output that exists is replaced only when the conversion is complete,
// and never when it is read-only (not even for root); the user's own link
// is followed and stays a link.
TEST_F(TunemineDialogue, TheOldOutputIsReplacedWholeOrKept) {
  const std::string old = "; Melotar File v1.0\r\n; $TITLE Old\r\n";
  writeFile(dir_ / "KEEP.TUN", old);
  // Root may write in spite of these permission bits, so an attempt to open the file would not
  // reveal that it is read-only.
  fs::permissions(dir_ / "KEEP.TUN", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  auto r = run(world_.string() + "\n" + path("KEEP.TUN") + "\nTown\n\n");
  EXPECT_EQ(r.status, kTunemineFailed);
  EXPECT_NE(r.screen.find("please wait...\n\n\nInternal error 70 \n"), std::string::npos) << r.screen;
  EXPECT_EQ(readFile(dir_ / "KEEP.TUN"), old);

  writeFile(dir_ / "REAL.TUN", old);
  // The target is relative and resolves from the link's own directory.
  fs::create_symlink("REAL.TUN", dir_ / "LINK.TUN");
  r = run(world_.string() + "\n" + path("LINK.TUN") + "\nTown\n\n");
  EXPECT_EQ(r.status, kTunemineDone) << r.screen;
  // Renaming a finished file onto the link's name would have replaced the link and left REAL.TUN
  // old.
  EXPECT_TRUE(fs::is_symlink(dir_ / "LINK.TUN"));
  EXPECT_NE(readFile(dir_ / "REAL.TUN").find("; $TITLE Town\r\n"), std::string::npos);
  // No temporary file stays behind, whatever the outcome.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
  }
}

TEST_F(TunemineDialogue, FailuresShowTheirMessageByNumber) {
  fs::create_directory(dir_ / "ADIR");
  const struct {
    std::string output;
    const char* message;
  } cases[] = {
      {path("nodir/out.tun"), "Internal error 76 "},
      {path("ADIR"), "Internal error 75 "},
      {"", "Internal error 64 "},
      {"/dev/full", "Error: Bad filename."},  // a device is no TUN file
  };
  // Each of these outputs passes the questions and fails once converting begins, which is why the
  // message follows "please wait...". A missing directory gives 76, a directory in place of a file
  // 75, and an empty name 64.
  for (const auto& c : cases) {
    const auto r = run(world_.string() + "\n" + c.output + "\nTown\n\n");
    EXPECT_EQ(r.status, kTunemineFailed) << c.output;
    EXPECT_NE(r.screen.find("please wait...\n\n\n" + std::string(c.message) + "\n"), std::string::npos)
        << c.output << "\n"
        << r.screen;
    EXPECT_EQ(r.screen.find("Complete."), std::string::npos);
  }
  // The missing parent directory is not created on the way.
  EXPECT_FALSE(fs::exists(dir_ / "nodir"));
}

TEST_F(TunemineDialogue, OnATerminalColoursAndTheQuestionRowTrick) {
  // A terminal on both sides: the terminal itself echoes the answers.
  const auto r = run(world_.string() + "\n" + path("out.tun") + "\nTown\n\n", {.terminal = true, .echoAnswers = false});
  EXPECT_EQ(r.status, kTunemineDone);
  const std::string& s = r.screen;
  EXPECT_EQ(s.find("\x1b[H\x1b[2J"), s.find("\x1b[H"));
  EXPECT_NE(s.find("\x1b[0;97;44mMelotar Ripper v2.10"), std::string::npos) << "15 on 1";
  EXPECT_NE(s.find("\x1b[0;37;40m\n\nThis program extracts"), std::string::npos) << "7 on 0";
  EXPECT_NE(s.find("\x1b[0;93;40mZZT world to extract from"), std::string::npos) << "14";
  // Heading and three explanation lines, then up four rows to the question row.
  const auto heading = s.find("Minimum line length?\n");
  // Four rows up is the heading plus three explanation lines, each of at most 78 characters and so
  // one row at 80 columns.
  const auto up = s.find("\x1b[4A\rMinimum line length? \x1b[K");
  ASSERT_NE(heading, std::string::npos);
  ASSERT_NE(up, std::string::npos);
  EXPECT_LT(heading, up);
  // After Enter the cursor is one row below the question: back up for the 6,
  // then down to the continue row.
  EXPECT_NE(s.find("\x1b[1A\rMinimum line length? 6\x1b[K\x1b[4B\r"), std::string::npos) << s;
  // On a terminal the progress text begins with a carriage return, so it can be rewritten on its
  // row; the piped transcript has none there.
  EXPECT_NE(s.find("\rVirtual line: 4  byte 47 of 47 - Songs found: 1 "), std::string::npos);
  EXPECT_EQ(s.find("Town"), std::string::npos) << "answers are echoed by the terminal, not by us";
}

TEST_F(TunemineDialogue, TheLengthQuestionStaysOnItsRowWhereverTheTextWraps) {
  // The question takes 21 columns. A refused answer of 78 characters makes 99, two rows at 80
  // columns; one of 100 makes 121, three rows at 60. Both run over the explanation below, which
  // has to be restored.
  const struct {
    const char* name;
    int columns;
    std::string refused;  // answers to the length question refused before Enter alone
  } cases[] = {
      {"80 columns, nothing refused", 80, ""},
      {"80 columns, a refused answer of 78 characters", 80, std::string(78, 'x')},
      {"60 columns", 60, ""},
      {"60 columns, a refused answer of 100 characters", 60, std::string(100, 'x')},
      {"40 columns, a refused answer with a comma", 40, "1,5"},
  };
  const std::vector<std::string> explanation = {
      "This program will only extract lines of music that are longer than the minimum",
      "line length. This is useful for skipping over short sound effects that should",
      "not be included in the song file. Press enter to set it to the default of 6.",
  };
  const auto trimmed = [](std::string row) {
    // For a row of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole row is
    // erased.
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> answers = {world_.string(), path("out.tun"), "Town"};
    if (!c.refused.empty()) answers.push_back(c.refused);
    answers.push_back("");
    const auto r = runOnTerminal(answers, c.columns);
    ASSERT_EQ(r.status, kTunemineDone);
    // Replaying the output checks what the user sees, whichever cursor moves were used to get
    // there.
    const std::vector<std::string> rows = TerminalRows(r.screen, c.columns);
    const auto question = std::find_if(
        rows.begin(), rows.end(), [](const std::string& row) { return row.rfind("Minimum line length?", 0) == 0; });
    ASSERT_NE(question, rows.end());
    EXPECT_EQ(*question, "Minimum line length? 6");
    ASSERT_NE(question, rows.begin());
    // The row above still holds the previous question, so the moves up did not overshoot.
    EXPECT_EQ(*(question - 1), "Song set name / world name? Town");
    // The explanation follows whole, wrapped at the width, and nothing of
    // the refused answer is left.
    auto row = question + 1;
    for (const std::string& line : explanation) {
      // Steps through the line by screen width: 78 characters at 60 columns are expected as a row
      // of 60 and a row of 18.
      for (std::size_t at = 0; at < line.size(); at += static_cast<std::size_t>(c.columns), ++row) {
        // Stops the test before a missing row would be dereferenced.
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(trimmed(*row), trimmed(line.substr(at, static_cast<std::size_t>(c.columns))));
      }
    }
    for (const auto& row : rows) EXPECT_EQ(row.find("xxx"), std::string::npos) << row;
  }
}

TEST_F(TunemineDialogue, WithoutColoursATerminalGetsCursorMovesButNoColourCodes) {
  const auto r = runOnTerminal({world_.string(), path("out.tun"), "Town", ""}, 80, /*colours=*/false);
  EXPECT_EQ(r.status, kTunemineDone);
  EXPECT_EQ(r.screen.find("m\x1b"), std::string::npos);
  for (std::size_t at = r.screen.find("\x1b["); at != std::string::npos; at = r.screen.find("\x1b[", at + 1)) {
    // The parameters hold no letters, so the first letter found from this set ends the sequence
    // and tells its kind.
    const std::size_t end = r.screen.find_first_of("ABCDHJKm", at + 2);
    ASSERT_NE(end, std::string::npos);
    EXPECT_NE(r.screen[end], 'm') << "a colour code at " << at;
  }
  // Turning colours off must not turn off the cursor moves, which the question row depends on.
  EXPECT_NE(r.screen.find("\x1b[4A\rMinimum line length? "), std::string::npos);
}

TEST(TunemineErrorMessage, ChosenByErrorNumber) {
  // Numbers without a text of their own, such as 57, 70 and 5, get the general form with the
  // number and a blank after it. The text for 53 is not the one the dialogue shows for a missing
  // world, which reads "Error: File not found."
  const struct {
    int number;
    const char* message;
  } cases[] = {{51, "Internal error, can't continue."},
               {52, "Error: Bad filename."},
               {53, "Error: Bad filename or file not found."},
               {54, "Error: Bad file mode."},
               {55, "Error: Device I/O error."},
               {61, "Disk full, can't continue."},
               {57, "Internal error 57 "},
               {70, "Internal error 70 "},
               {5, "Internal error 5 "}};
  for (const auto& c : cases) EXPECT_EQ(TunemineErrorMessage(c.number), c.message) << c.number;
}

TEST(TunemineAnswers, TrimAndNumbers) {
  // Blanks inside the text stay; just the ends are trimmed.
  EXPECT_EQ(trimBlanks("  a b  "), "a b");
  EXPECT_EQ(trimBlanks("   "), "");
  EXPECT_EQ(ParseWholeNumber("12"), 12);
  EXPECT_EQ(ParseWholeNumber("-3"), -3);
  EXPECT_EQ(ParseWholeNumber("+3"), 3);
  // The largest 32-bit signed value is accepted, and one more is refused below rather than wrapped
  // to a negative number.
  EXPECT_EQ(ParseWholeNumber("2147483647"), 2147483647);
  // " 3" is refused because the parser does not trim; blanks have to be removed before the call. A
  // sign needs a digit after it, and just one sign is taken.
  for (const char* bad : {"", "+", "-", "+-3", "3x", "1.5", "2147483648", "1e3", " 3"}) {
    EXPECT_FALSE(ParseWholeNumber(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace melotar
