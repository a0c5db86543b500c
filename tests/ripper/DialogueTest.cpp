/*
 * Runs the ripper's whole question-and-answer dialogue in memory and checks what it prints, what
 * status it returns and what it leaves on disk. Each dialogue test gets a new directory holding
 * one tiny world; answers go in as a single string, one per row, and the screen comes back as text
 * to search. Date and clock are fixed, so transcripts and output files can be compared byte for
 * byte. The last two tests need no directory: they check the error messages, blank trimming and
 * number parsing directly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "RipperTestSupport.h"
#include "ripper/Dialogue.h"
#include "ripper/ErrorRoutine.h"

namespace melotar {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the CR LF pairs that the tests compare. A file that cannot be opened reads as
// an empty string, so a missing output shows up as a failed comparison.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces any existing content. The temporary stream is destroyed at the end of the statement, so
// the bytes are flushed and the file closed before the caller goes on.
void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct Outcome {
  int status = -1;
  std::string screen;
};

class TunemineDialogue : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps tests running at the same time in separate processes out of
    // each other's directories.
    dir_ = fs::temp_directory_path() / ("tunemine-dialogue-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A leftover directory with the same name would upset the tests that count files or expect one
    // to be absent.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    world_ = dir_ / "WORLD.ZZT";
    // The world is 47 bytes with four carriage returns: 2 + 6 + 13 + 14 + 12. These are the
    // figures in the progress text "Virtual line: 4  byte 47 of 47".
    writeFile(world_, kWorld);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Plays one complete session. The input ends after the last answer given, so a session that asks
  // for more meets end of input. By default it acts as a pipe: no terminal control, and the
  // console echoes the answers into the screen text.
  Outcome run(const std::string& answers, ConsoleMode mode = {.terminal = false, .echoAnswers = true}) {
    std::istringstream in(answers);
    std::ostringstream out;
    Console console(in, out, mode);
    // The fixed date and time end up in the $GENDATE and $GENTIME rows of the output. The steady
    // clock stays at its epoch, so no time appears to pass during a run.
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
  // Counts the direct entries only, and the world file is one of them.
  int filesInDir() const { return static_cast<int>(std::distance(fs::directory_iterator(dir_), {})); }

  // Song 1 holds a 6- and a 7-character line; a 5-character line is never kept.
  static constexpr const char* kWorld =
      "\x01\x02"
      "board\r#play cdefga\r#play cdefgab\r#play cdefg\r";
  fs::path dir_;
  fs::path world_;
};

TEST_F(TunemineDialogue, PipedAnswersGiveTheWholeTranscript) {
  // The final empty answer takes the default length. That is why the transcript shows the question
  // row twice, first with the empty answer and then with 6 filled in.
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
  EXPECT_EQ(r.screen, expected);
  EXPECT_EQ(r.screen.find('\x1b'), std::string::npos);
  EXPECT_EQ(readFile(dir_ / "out.tun"),
            "; Melotar File v1.0\r\n; $TITLE Town\r\n; $GENDATE 01-31-1999\r\n; $GENTIME 13:45:00\r\n"
            "; $SONGS BEGIN\r\n; $SONG 1\r\ncdefga\r\ncdefgab\r\n; $SONG ENDS\r\n; $SONGS END\r\n; $EOF\r\n");
}

TEST_F(TunemineDialogue, EmptyFirstAnswerAborts) {
  // Three ways of answering nothing: Enter alone, blanks only, and end of input. All of them count
  // as a normal finish, not a failure.
  for (const char* answers : {"\n", "   \n", ""}) {
    const auto r = run(answers);
    EXPECT_EQ(r.status, kTunemineDone) << answers;
    // The echo shows the answer untrimmed. At end of input there is no newline to echo, yet the
    // row is still ended, so the expected text adds one.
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
  for (const std::string& world : {path("NONE.ZZT"), path("EMPTY.ZZT"), path("SUBDIR")}) {
    // Answers for the remaining questions are supplied as well, so stopping early is the program's
    // decision and not a result of running out of input.
    const auto r = run(world + "\n" + path("out.tun") + "\nx\n\n");
    EXPECT_EQ(r.status, kTunemineFailed) << world;
    EXPECT_NE(r.screen.find("? " + world + "\n\nError: File not found.\n"), std::string::npos) << r.screen;
    EXPECT_EQ(r.screen.find("Output .TUN"), std::string::npos) << world;
    EXPECT_FALSE(fs::exists(dir_ / "out.tun")) << world;
  }
  // Looking for a world must neither create the missing file nor put anything into the empty one.
  EXPECT_FALSE(fs::exists(dir_ / "NONE.ZZT"));
  EXPECT_EQ(fs::file_size(dir_ / "EMPTY.ZZT"), 0u);
}

TEST_F(TunemineDialogue, AnswersWithACommaAreAskedAgain) {
  // The blanks around the world's name are trimmed before it is opened. The name, output and title
  // answers are each refused once for their comma and then given again.
  const auto r = run("a,b\n  " + world_.string() + "  \n" + path("x,y.tun") + "\n" + path("out.tun") +
                     "\nOld, Town\nOld Town\n1,5\n\n");
  EXPECT_EQ(r.status, kTunemineDone);
  EXPECT_NE(r.screen.find("(Enter to cancel)? a,b\nRedo from start\nZZT world to extract from"), std::string::npos)
      << r.screen;
  EXPECT_NE(r.screen.find("? Old, Town\nRedo from start\nSong set name / world name? Old Town\n"), std::string::npos);
  // The length question repeats without "Redo from start": 1,5 is refused, the empty answer is
  // accepted, and the row is then shown with 6.
  EXPECT_NE(r.screen.find("Minimum line length? 1,5\nMinimum line length? \nMinimum line length? 6"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "x,y.tun"));
  EXPECT_NE(readFile(dir_ / "out.tun").find("; $TITLE Old Town\r\n"), std::string::npos);
}

TEST_F(TunemineDialogue, MinimumLengthAnswers) {
  // The minimum is inclusive: 7 keeps the 7-character line and drops the 6-character one, while 5
  // lets all three through. Zero acts like an empty answer and gives 6. Words, fractions and
  // numbers too large for an int are asked again, so only the 8 counts in that row, and it exceeds
  // every line.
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
  for (const auto& c : cases) {
    // Without this, a run that wrote nothing could pass on the previous case's file.
    fs::remove(dir_ / "out.tun");
    const auto r = run(world_.string() + "\n" + path("out.tun") + "\nTown\n" + c.answers);
    EXPECT_EQ(r.status, kTunemineDone) << c.answers;
    EXPECT_NE(r.screen.find(c.shown), std::string::npos) << c.answers << r.screen;
    const std::string tun = readFile(dir_ / "out.tun");
    // With no line kept, the "$SONG 1" heading is absent, but "$SONG ENDS" is still written.
    const std::string songs = *c.kept ? std::string("; $SONG 1\r\n") + c.kept : "";
    EXPECT_NE(tun.find("; $SONGS BEGIN\r\n" + songs + "; $SONG ENDS\r\n; $SONGS END"), std::string::npos)
        << c.answers << tun;
  }
}

TEST_F(TunemineDialogue, OutputNamingTheWorldIsRefusedAndTheWorldUntouched) {
  // A hard link has an unrelated path but is the same file, so comparing names, even resolved
  // ones, would not catch it. Opening any of these outputs for writing would truncate the world.
  fs::create_hard_link(world_, dir_ / "HARD.ZZT");
  fs::create_symlink(world_, dir_ / "SOFT.TUN");
  const std::string sameWorld = (dir_ / "." / "WORLD.ZZT").string();
  for (const std::string& output : {world_.string(), sameWorld, path("HARD.ZZT"), path("SOFT.TUN")}) {
    const auto r = run(world_.string() + "\n" + output + "\nTown\n\n");
    EXPECT_EQ(r.status, kTunemineFailed) << output;
    // The refusal comes after all the questions, once the conversion has been announced.
    EXPECT_NE(r.screen.find("please wait...\n\n\nError: Device I/O error.\n"), std::string::npos) << r.screen;
    EXPECT_EQ(readFile(world_), kWorld) << output;
  }
  // The world reached through a symbolic link is the same world.
  const auto r = run(path("SOFT.TUN") + "\n" + world_.string() + "\nTown\n\n");
  EXPECT_NE(r.screen.find("Error: Device I/O error."), std::string::npos);
  EXPECT_EQ(readFile(world_), kWorld);
}

TEST_F(TunemineDialogue, FailuresShowTheirMessageByNumber) {
  fs::create_directory(dir_ / "ADIR");
  // In order: a missing parent directory, a directory in place of a file, an empty name, and a
  // Linux device that opens normally but fails writes with "no space left". The last one checks
  // that write errors are noticed as well as open errors.
  const struct {
    std::string output;
    const char* message;
  } cases[] = {
      {path("nodir/out.tun"), "Internal error 76 "},
      {path("ADIR"), "Internal error 75 "},
      {"", "Internal error 64 "},
      {"/dev/full", "Disk full, can't continue."},
  };
  for (const auto& c : cases) {
    const auto r = run(world_.string() + "\n" + c.output + "\nTown\n\n");
    EXPECT_EQ(r.status, kTunemineFailed) << c.output;
    EXPECT_NE(r.screen.find("please wait...\n\n\n" + std::string(c.message) + "\n"), std::string::npos)
        << c.output << "\n"
        << r.screen;
    EXPECT_EQ(r.screen.find("Complete."), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(dir_ / "nodir"));
}

TEST_F(TunemineDialogue, OnATerminalColoursAndTheQuestionRowTrick) {
  // A terminal on both sides: the terminal itself echoes the answers.
  const auto r = run(world_.string() + "\n" + path("out.tun") + "\nTown\n\n", {.terminal = true, .echoAnswers = false});
  EXPECT_EQ(r.status, kTunemineDone);
  const std::string& s = r.screen;
  EXPECT_EQ(s.find("\x1b[H\x1b[2J"), s.find("\x1b[H"));
  // The numbers are PC text colours, whose red and blue are swapped compared with the ANSI codes:
  // 15 becomes 97, background 1 becomes 44, and 14 becomes 93.
  EXPECT_NE(s.find("\x1b[0;97;44mMelotar Ripper v2.10"), std::string::npos) << "15 on 1";
  EXPECT_NE(s.find("\x1b[0;37;40m\n\nThis program extracts"), std::string::npos) << "7 on 0";
  EXPECT_NE(s.find("\x1b[0;93;40mZZT world to extract from"), std::string::npos) << "14";
  // Heading and three explanation lines, then up four rows to the question row.
  const auto heading = s.find("Minimum line length?\n");
  // The heading and three explanation rows make four, so moving up four lands on the heading,
  // which the question then overwrites. The trailing blank after the question mark tells the two
  // apart.
  const auto up = s.find("\x1b[4A\rMinimum line length? \x1b[K");
  ASSERT_NE(heading, std::string::npos);
  ASSERT_NE(up, std::string::npos);
  EXPECT_LT(heading, up);
  // After Enter the cursor is one row below the question: back up for the 6,
  // then down to the continue row.
  EXPECT_NE(s.find("\x1b[1A\rMinimum line length? 6\x1b[K\x1b[4B\r"), std::string::npos) << s;
  EXPECT_NE(s.find("\rVirtual line: 4  byte 47 of 47 - Songs found: 1 "), std::string::npos);
  EXPECT_EQ(s.find("Town"), std::string::npos) << "answers are echoed by the terminal, not by us";
}

TEST(RipperErrorMessage, ChosenByErrorNumber) {
  // Numbers with a text of their own come first; 57, 70 and 5 fall back to "Internal error", the
  // number and a trailing blank.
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
  for (const auto& c : cases) EXPECT_EQ(RipperErrorMessage(c.number), c.message) << c.number;
}

TEST(TunemineAnswers, TrimAndNumbers) {
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(ParseWholeNumber("12"), 12);
  EXPECT_EQ(ParseWholeNumber("-3"), -3);
  EXPECT_EQ(ParseWholeNumber("+3"), 3);
  EXPECT_EQ(ParseWholeNumber("2147483647"), 2147483647);
  // The whole text must be one optionally signed integer that fits: 2147483647 passes and
  // 2147483648 does not. A leading blank is refused too, so trimming has to happen before parsing.
  for (const char* bad : {"", "+", "-", "+-3", "3x", "1.5", "2147483648", "1e3", " 3"}) {
    EXPECT_FALSE(ParseWholeNumber(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace melotar
