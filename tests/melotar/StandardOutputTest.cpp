// Every program run with its standard output on a full disk (/dev/full) or
// closed: the one line that says so on stderr and exit status 1, whatever it
// had to say (help, a dialogue, info as text or JSON, a summary).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "support/TempDirectory.h"

namespace melotar::testing {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string err;
};

// Runs `command` in `dir` with standard output sent where `redirect` says.
Outcome RunWithOutput(const fs::path& dir, const std::string& command, const std::string& redirect) {
  const fs::path errFile = dir / "stderr.txt";
  const std::string line =
      "cd '" + dir.string() + "' && " + command + " " + redirect + " 2>'" + errFile.string() + "' </dev/null";
  const int raw = std::system(line.c_str());
  Outcome outcome;
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(errFile);
  std::ostringstream text;
  text << in.rdbuf();
  outcome.err = text.str();
  return outcome;
}

TEST(StandardOutput, AFullDiskOrAClosedOutputIsReportedAndFails) {
  const std::string bin = MELOTAR_BIN_DIR;
  for (const char* program : {"jukebox", "notedesk", "tunemine", "melotar"}) {
    if (!fs::exists(bin + "/" + program)) GTEST_SKIP() << program << " is not built";
  }
  TempDirectory dir;
  dir.write("songs.tun", TunText({"; Melotar File v1.0", "; $TITLE Town", "; $SONGS BEGIN", "; $SONG 1", "cdefg",
                                  "; $SONG ENDS", "; $SONGS END", "; $EOF"}));
  dir.write("world.zzt", std::string("\x01\x02", 2) + "\r#play cdefgab\r#play cdefgab\r");
  fs::copy_file(fs::path(MELOTAR_SOURCE_DIR) / "samples" / "SAMPLE.ZZT", dir.path() / "sample.zzt");
  fs::create_directory(dir.path() / "tuns");
  const struct {
    std::string program;
    std::string arguments;
  } cases[] = {
      {"jukebox", "--help"},
      {"notedesk", "--version"},
      {"tunemine", "--help"},
      {"tunemine", "world.zzt out.tun Town 0"},  // the whole dialogue
      {"melotar", "--help"},
      {"melotar", "info songs.tun"},
      {"melotar", "info --json songs.tun"},
      {"melotar", "info sample.zzt"},
      {"melotar", "extract -f -d tuns world.zzt"},  // the summary
      {"melotar", "render -f -o song.wav songs.tun"},
      {"melotar", "line -f -o line.mid cdefg"},
      {"melotar", "render -t wav -o - songs.tun"},  // the sound itself
      {"melotar", "line -t mid -o - cdefg"},
  };
  for (const auto& c : cases) {
    const std::string command = "'" + bin + "/" + c.program + "' " + c.arguments;
    for (const auto& [redirect, what] : {std::pair<std::string, std::string>{">/dev/full", "disk full"},
                                         std::pair<std::string, std::string>{">&-", "closed"}}) {
      SCOPED_TRACE(command + " " + redirect);
      const Outcome outcome = RunWithOutput(dir.path(), command, redirect);
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(outcome.err, c.program + ": standard output: " + what + "\n");
    }
    // With somewhere to write, the same command succeeds.
    const Outcome fine = RunWithOutput(dir.path(), command, ">/dev/null");
    EXPECT_EQ(fine.status, 0) << command << ": " << fine.err;
  }
}

// Started with standard output closed, a program must not write its output
// into the first file it opens (which would get descriptor 1).
TEST(StandardOutput, AClosedOutputNeverLandsInAFileTheProgramOpens) {
  const std::string melotar = std::string(MELOTAR_BIN_DIR) + "/melotar";
  if (!fs::exists(melotar)) GTEST_SKIP() << "melotar is not built";
  TempDirectory dir;
  dir.write("world.zzt", std::string("\x01\x02", 2) + "\r#play cdefgab\r");
  const Outcome outcome = RunWithOutput(dir.path(), "'" + melotar + "' extract world.zzt", ">&-");
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  std::ifstream in(dir.path() / "world.tun", std::ios::binary);
  std::ostringstream tun;
  tun << in.rdbuf();
  EXPECT_EQ(tun.str().rfind("; Melotar File v1.0\r\n", 0), 0u) << tun.str();
  EXPECT_EQ(tun.str().find("world.zzt"), std::string::npos) << "no summary inside the TUN file";
}

}  // namespace
}  // namespace melotar::testing
