// The built tunemine driven through pipes, as a user would with
// printf 'world\nout.tun\nTown\n\n' | tunemine
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempDirectory.h"

namespace melotar {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string output;
};

// Runs tunemine in `dir` with `answers` on stdin; stdout is a pipe.
Outcome runTunemine(const fs::path& dir, const std::string& answers) {
  const fs::path answersFile = dir / "answers.txt";
  std::ofstream(answersFile, std::ios::binary) << answers;
  const std::string command = "cd '" + dir.string() + "' && '" + std::string(MELOTAR_BIN_DIR) + "/tunemine' < '" +
                              answersFile.string() + "' 2>&1";
  Outcome outcome;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return outcome;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, got);
  const int raw = ::pclose(pipe);
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  fs::remove(answersFile);
  return outcome;
}

class TunemineBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(MELOTAR_BIN_DIR) / "tunemine")) GTEST_SKIP() << "tunemine is not built";
    std::ofstream(dir_ / "world.zzt", std::ios::binary)
        << std::string("\x00\x01\xff", 3) << "\r#play tcdefg\r#play tgfedc\r@obj\r\r\r\r#play icegc+c\r";
  }
  melotar::testing::TempDirectory tempDirectory_;
  fs::path dir_ = tempDirectory_.path();
};

TEST_F(TunemineBinary, PipedAnswersWriteTheCollection) {
  const auto r = runTunemine(dir_, "world.zzt\nout.tun\nTown\n\n");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << "no escape codes into a pipe";
  EXPECT_NE(r.output.find("Virtual line: 8  byte 52 of 52 - Songs found: 2 \nComplete.\n"), std::string::npos)
      << r.output;
  std::ifstream in(dir_ / "out.tun", std::ios::binary);
  std::ostringstream tun;
  tun << in.rdbuf();
  const std::string text = tun.str();
  EXPECT_EQ(text.substr(0, 29), "; Melotar File v1.0\r\n; $TITLE");
  EXPECT_NE(text.find("; $SONGS BEGIN\r\n; $SONG 1\r\ntcdefg\r\ntgfedc\r\n; $SONG ENDS\r\n; $SONG 2\r\nicegc+c\r\n"
                      "; $SONG ENDS\r\n; $SONGS END\r\n; $EOF\r\n"),
            std::string::npos)
      << text;
}

TEST_F(TunemineBinary, AbortAndMissingWorldCreateNothing) {
  const struct {
    const char* answers;
    int status;
    const char* message;
  } cases[] = {{"\nout.tun\n", 0, "\nAborting operation.\n"},
               {"", 0, "\nAborting operation.\n"},
               {"none.zzt\nout.tun\nTown\n\n", 1, "\nError: File not found.\n"},
               {"world.zzt\nworld.zzt\nTown\n\n", 1, "\nError: Device I/O error.\n"}};
  for (const auto& c : cases) {
    const auto r = runTunemine(dir_, c.answers);
    EXPECT_EQ(r.status, c.status) << c.answers;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir_ / "out.tun")) << c.answers;
    EXPECT_EQ(fs::file_size(dir_ / "world.zzt"), 52u);
  }
}

}  // namespace
}  // namespace melotar
