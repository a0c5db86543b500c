// The built tunemine driven through pipes, as a user would with
// printf 'world\nout.tun\nTown\n\n' | tunemine
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDirectory.h"

namespace melotar {
namespace {

namespace fs = std::filesystem;

// The status stays -1 when the pipe can't be opened or the shell doesn't exit normally.
struct Outcome {
  int status = -1;
  std::string output;
};

// Runs tunemine in `dir` with `answers` on stdin; stdout is a pipe.
Outcome runTunemine(const fs::path& dir, const std::string& answers) {
  const fs::path answersFile = dir / "answers.txt";
  // The temporary stream is closed at the end of this statement, so the answers are on disk before
  // the shell opens the file.
  std::ofstream(answersFile, std::ios::binary) << answers;
  // popen gives only one direction, so the answers come in by redirection while stdout and stderr
  // come back through the pipe. The cd makes plain names such as out.tun land in `dir`. The
  // quoting needs paths without a single quote.
  const std::string command = "cd '" + dir.string() + "' && '" + std::string(MELOTAR_BIN_DIR) + "/tunemine' < '" +
                              answersFile.string() + "' 2>&1";
  Outcome outcome;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return outcome;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, got);
  // pclose waits for the shell, which passes on the exit code of its last command, so it comes
  // after the loop has read to the end.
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
  // The empty fourth answer takes the default minimum length of 6, which the six characters of
  // tcdefg just reach.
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
  // Cancelling counts as success with status 0, failing gives 1. In the last row the output is the
  // world itself, which must be refused with its 52 bytes intact.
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

// Starts tunemine in `dir` with its four answers as arguments (after
// `prefix`, a command that runs it as another user), standard input and
// output on /dev/null; `log` gets what it writes.
pid_t startTunemine(const fs::path& dir, const std::vector<std::string>& prefix,
                    const std::vector<std::string>& answers, const fs::path& log) {
  std::vector<std::string> words = prefix;
  words.push_back(std::string(MELOTAR_BIN_DIR) + "/tunemine");
  words.insert(words.end(), answers.begin(), answers.end());
  const pid_t pid = ::fork();
  // The parent leaves here, also with -1 when fork fails, so callers check for a positive pid.
  if (pid != 0) return pid;
  // _exit skips the exit handlers and stdio buffers copied from the test process, which would
  // otherwise run or be flushed twice.
  if (::chdir(dir.c_str()) != 0) ::_exit(127);
  const int in = ::open("/dev/null", O_RDONLY);
  // Opened before execv, so a program that then drops its rights can still write through the
  // inherited descriptor. O_TRUNC leaves only the latest run in the log.
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(out, 2);
  // The pointers lead into `words`, which must not change from here on; execv wants the list
  // closed by a null pointer.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// Returns the raw wait status, not an exit code, so a caller can tell death by a signal from a
// normal exit.
int waitFor(pid_t pid) {
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  return raw;
}

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool holdsTemporaryFile(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind(".out.tun.part-", 0) == 0) return true;
  }
  return false;
}

// Ctrl+C during a long conversion: the old output stays byte for byte and
// the unfinished one goes.
TEST_F(TunemineBinary, AnInterruptedConversionKeepsTheOldOutput) {
  const fs::path world = dir_ / "huge.zzt";
  { std::ofstream(world, std::ios::binary) << "x"; }
  fs::resize_file(world, std::uintmax_t{16} << 30);  // sparse: costs no disk, takes long to read
  const std::string old = "; Melotar File v1.0\r\n; $TITLE Old songs\r\n; $SONG 1\r\ncdefg\r\n";
  std::ofstream(dir_ / "out.tun", std::ios::binary) << old;
  const pid_t pid = startTunemine(dir_, {}, {"huge.zzt", "out.tun", "Town", "0"}, dir_ / "log.txt");
  ASSERT_GT(pid, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The temporary file shows that the conversion is under way; an earlier signal would test only
  // the start-up.
  while (!holdsTemporaryFile(dir_) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Noted before the signal, which is meant to remove the file, but asserted only after waitFor so
  // that the child is reaped in either case.
  const bool started = holdsTemporaryFile(dir_);
  ::kill(pid, SIGINT);
  const int raw = waitFor(pid);
  ASSERT_TRUE(started) << contentsOf(dir_ / "log.txt");
  // The process must end by SIGINT itself, so that its parent sees an interruption and not an
  // ordinary exit code.
  EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGINT) << raw;
  EXPECT_EQ(contentsOf(dir_ / "out.tun"), old);
  EXPECT_FALSE(holdsTemporaryFile(dir_));
}

// In a folder that everyone may write (sticky, like /tmp), another user's
// link at the output name is refused: the file it leads to stays as it was.
TEST_F(TunemineBinary, AnotherUsersLinkInASharedFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run tunemine as an unprivileged user beside root's link";
  if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv to run tunemine as an unprivileged user";
  const fs::path shared = dir_ / "shared";
  fs::create_directory(shared);
  // User 65534 must be able to pass through the parent folder to reach `shared`.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  ::chmod(shared.c_str(), 01777);
  const std::string precious = "root's file, not to be overwritten\n";
  std::ofstream(shared / "victim.txt") << precious;
  ::chmod((shared / "victim.txt").c_str(), 0666);  // the link, if followed, could write it
  fs::copy_file(dir_ / "world.zzt", shared / "world.zzt");
  ::chmod((shared / "world.zzt").c_str(), 0644);
  fs::create_symlink("victim.txt", shared / "out.tun");
  const fs::path log = dir_ / "log.txt";
  const pid_t pid = startTunemine(shared, {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"},
                                  {"world.zzt", "out.tun", "Town", "0"}, log);
  ASSERT_GT(pid, 0);
  const int raw = waitFor(pid);
  const std::string output = contentsOf(log);
  ASSERT_TRUE(WIFEXITED(raw)) << output;
  EXPECT_EQ(WEXITSTATUS(raw), 1) << output;
  EXPECT_NE(output.find("\nError: Bad filename.\n"), std::string::npos) << output;
  EXPECT_EQ(contentsOf(shared / "victim.txt"), precious);
  EXPECT_TRUE(fs::is_symlink(shared / "out.tun"));
  EXPECT_FALSE(holdsTemporaryFile(shared));

  // The same user's own link is followed: the file it leads to is written.
  fs::remove(shared / "out.tun");
  fs::create_symlink("victim.txt", shared / "out.tun");
  ASSERT_EQ(::lchown((shared / "out.tun").c_str(), 65534, 65534), 0);
  // In a sticky folder a user who doesn't own the folder may replace only their own files, so the
  // target needs the new owner as well as the link.
  ASSERT_EQ(::chown((shared / "victim.txt").c_str(), 65534, 65534), 0);
  const int own =
      waitFor(startTunemine(shared, {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"},
                            {"world.zzt", "out.tun", "Town", "0"}, log));
  EXPECT_TRUE(WIFEXITED(own) && WEXITSTATUS(own) == 0) << contentsOf(log);
  EXPECT_EQ(contentsOf(shared / "victim.txt").rfind("; Melotar File v1.0\r\n", 0), 0u);
  EXPECT_TRUE(fs::is_symlink(shared / "out.tun"));
}

}  // namespace
}  // namespace melotar
