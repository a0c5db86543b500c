// The ncurses terminal on a pseudo-terminal: a child process runs it and
// reports each key it reads through a pipe; the parent types byte sequences as
// a terminal would send them and reads what the child shows.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "terminal/Keys.h"
#include "terminal/NcursesTerminal.h"
#include "terminal/TextScreen.h"

namespace melotar {
namespace {

using namespace std::chrono_literals;

// Bounds each wait for a report, so that a silent child fails the test instead of hanging it.
constexpr auto kReplyTimeout = 10s;

// How the child ends when the terminal refuses to start.
constexpr int kRefusedStatus = 4;

// The child: shows a page, reports "ready", then each key as its length and
// bytes, until it reads "q".
[[noreturn]] void runChild(int reportFd, int goFd, const char* term) {
  // Must come before the terminal is built, since curses picks its terminfo entry by TERM. It runs
  // in the child, so the parent's environment stays as it was.
  setenv("TERM", term, 1);
  // The parent reads the terminal's modes first, so that what it compares
  // with at the end is the state before curses touched it.
  char go = 0;
  if (read(goFd, &go, 1) != 1) _exit(3);
  int status = 0;
  try {
    // Lives inside the try block so that its destructor runs before _exit, which itself runs none.
    // Reading "q" leaves the loop and so the block.
    NcursesTerminal terminal;
    TextScreen screen;
    screen.setColor(14, 1);
    // These are CP437 bytes; the parent looks for them as U+2588 and U+25BA.
    screen.print("child \xdb\x10");
    terminal.present(screen);
    // Sent only after the first present, so the parent does not type before curses has set up the
    // terminal.
    const char ready = 'R';
    if (write(reportFd, &ready, 1) != 1) _exit(3);
    for (;;) {
      const std::string key = terminal.waitKey();
      // The length goes first because extended keys contain a zero byte, so no terminator could
      // mark where a key ends.
      const char length = static_cast<char>(key.size());
      if (write(reportFd, &length, 1) != 1 ||
          write(reportFd, key.data(), key.size()) != static_cast<ssize_t>(key.size()))
        _exit(3);
      if (key == "q") break;
      screen.locate(2, 1);
      screen.print("key " + std::to_string(key.size()));
      terminal.present(screen);
    }
  } catch (const TerminalUnavailable&) {
    // A status of its own lets the parent tell a refusal from another exception (2) or a failed
    // pipe (3).
    status = kRefusedStatus;
  } catch (...) {
    status = 2;
  }
  // The child is a fork of the test program: a normal exit would run that program's exit handlers
  // and flush its copied output buffers a second time.
  _exit(status);
}

class PtyChild {
 public:
  explicit PtyChild(int rows = 25, int cols = 80, const char* term = "xterm-256color") {
    int report[2];
    int go[2];
    if (pipe(report) != 0 || pipe(go) != 0) throw std::runtime_error("pipe");
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    // The child gets the slave side as its standard streams and controlling terminal, with the
    // size already set when curses first asks for it.
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty");
    if (pid_ == 0) {
      // Each side closes the ends it does not use. If the child kept the write end of the go pipe,
      // its read there would never see the end of the pipe should the parent die.
      close(report[0]);
      close(go[1]);
      runChild(report[1], go[0], term);
    }
    // Once the parent's copy is closed, the child holds the only write end, so its exit shows as
    // the end of the report pipe.
    close(report[1]);
    close(go[0]);
    report_ = report[0];
    // Must happen before the go byte is written, as the child may change the modes from then on.
    tcgetattr(master_, &modesBefore_);
    const char start = 'G';
    if (write(go[1], &start, 1) != 1) throw std::runtime_error("go pipe");
    close(go[1]);
  }

  ~PtyChild() {
    // After a waitpid the process number may belong to another process, so a reaped child must not
    // be signalled. Otherwise the kill ends a child left over from a failed assertion, and the
    // wait keeps it from staying a zombie.
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(report_);
  }

  // As a terminal window resized: the child gets SIGWINCH.
  void resize(int rows, int cols) {
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  }

  // Drains the screen output for a while.
  void drain(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now()) {
      struct pollfd fds[1] = {{master_, POLLIN, 0}};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
      // The cast cuts off fractions: with 0.4 ms left it gives 0, and poll would spin without
      // waiting. The extra millisecond avoids that.
      if (poll(fds, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) shown_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  void type(std::string_view bytes) {
    // An ASSERT needs a function returning void and leaves only this function; the calling test
    // goes on.
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads `count` bytes of the report pipe, draining the child's screen output
  // meanwhile; false on timeout.
  bool readReport(std::string& into, std::size_t count) {
    // One deadline for the whole request, so bytes that trickle in do not extend it.
    const auto deadline = std::chrono::steady_clock::now() + kReplyTimeout;
    while (into.size() < count) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      struct pollfd fds[2] = {{report_, POLLIN, 0}, {master_, POLLIN, 0}};
      if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      // Without this the terminal's output buffer could fill up, and the child would block while
      // drawing and never report its key.
      if (fds[1].revents & POLLIN) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) shown_.append(buffer, static_cast<std::size_t>(n));
      }
      // POLLHUP is included so that a child that has ended is noticed at once: read then gives 0
      // and the result is false without waiting out the timeout.
      if (fds[0].revents & (POLLIN | POLLHUP)) {
        // Asks for no more than is still missing, so the next key's bytes stay in the pipe.
        const ssize_t n = read(report_, buffer, count - into.size());
        if (n <= 0) return false;
        into.append(buffer, static_cast<std::size_t>(n));
      }
    }
    return true;
  }

  bool waitReady() {
    std::string ready;
    return readReport(ready, 1) && ready == "R";
  }

  // The next key the child read; "<none>" on timeout.
  std::string nextKey() {
    std::string length;
    if (!readReport(length, 1)) return "<none>";
    std::string key;
    // A length of 0 needs no read and gives an empty key.
    if (!readReport(key, static_cast<unsigned char>(length[0]))) return "<none>";
    return key;
  }

  // Drains the screen output until the child ends; its wait status.
  int waitEnd() {
    char buffer[4096];
    for (;;) {
      // On Linux, reading the master fails once the last slave descriptor is closed, which ends
      // the loop. Reading comes before waitpid because the child may still be writing its
      // restoring sequences and would block on a full buffer.
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) {
        shown_.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      break;
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    // Tells the destructor that there is nothing left to kill or wait for.
    reaped_ = true;
    return status;
  }

  pid_t pid() const { return pid_; }
  const std::string& shown() const { return shown_; }
  // Compares the local, input and output flags, where echo, line mode and newline translation
  // live. It still works after the child has ended, because the master stays open.
  bool modesAsBefore() const {
    struct termios now {};
    tcgetattr(master_, &now);
    return now.c_lflag == modesBefore_.c_lflag && now.c_iflag == modesBefore_.c_iflag &&
           now.c_oflag == modesBefore_.c_oflag;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int report_ = -1;
  bool reaped_ = false;
  std::string shown_;
  struct termios modesBefore_ {};
};

// Makes control bytes readable in failure messages. Each byte takes two digits and a blank, which
// with the closing zero fills the buffer of 4.
std::string hex(const std::string& bytes) {
  std::string out;
  char buffer[4];
  for (unsigned char c : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X ", c);
    out += buffer;
  }
  return out;
}

TEST(NcursesTerminal, TerminalSequencesArriveAsDosKeyStrings) {
  PtyChild child;
  ASSERT_TRUE(child.waitReady());
  const struct {
    const char* typed;
    std::string expected;
  } cases[] = {
      {"a", "a"},
      {"\r", std::string(keys::kEnter)},
      {"\x7f", std::string(keys::kBackspace)},
      {"\b", std::string(keys::kBackspace)},
      {"\t", std::string(keys::kTab)},
      {"\x1b", std::string(keys::kEsc)},
      {"\x1b[A", std::string(keys::kUp)},
      {"\x1bOB", std::string(keys::kDown)},  // application cursor mode
      {"\x1b[D", std::string(keys::kLeft)},
      {"\x1bOC", std::string(keys::kRight)},
      {"\x1b[3~", std::string(keys::kDelete)},
      {"\x1b[1~", std::string(keys::kHome)},
      {"\x1bOH", std::string(keys::kHome)},
      {"\x1b[4~", std::string(keys::kEnd)},
      {"\x1bOF", std::string(keys::kEnd)},
      {"\x1b[5~", std::string(keys::kPgUp)},
      {"\x1b[6~", std::string(keys::kPgDn)},
      {"\x1bOP", std::string(keys::kF1)},
      {"\x1b[21~", std::string(keys::kF10)},
      {"\x1b[Z", std::string(keys::kShiftTab)},
      {"\x1b"
       "f",
       keys::altKey('F')},
      {"\x1b"
       "X",
       keys::altKey('X')},
      {"\xc3\xa9", "\x82"},  // e acute typed in UTF-8 is CP437 130
      {"\xe2\x96\x88", "\xdb"},
  };
  for (const auto& c : cases) {
    // Each key is awaited before the next is typed. Otherwise the lone Esc could run together with
    // the bytes that follow and be read as another key.
    child.type(c.typed);
    EXPECT_EQ(hex(child.nextKey()), hex(c.expected)) << "typed " << hex(c.typed);
  }
  // A character the code page lacks is dropped, and the next key still comes.
  child.type(
      "\xe2\x82\xac"
      "b");
  EXPECT_EQ(child.nextKey(), "b");
  child.type("q");
  EXPECT_EQ(child.nextKey(), "q");
  const int status = child.waitEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(NcursesTerminal, DrawsInTheAlternateScreenAndRestoresOnANormalEnd) {
  PtyChild child;
  ASSERT_TRUE(child.waitReady());
  child.type("q");
  EXPECT_EQ(child.nextKey(), "q");
  const int status = child.waitEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string& shown = child.shown();
  const auto enter = shown.find("\x1b[?1049h");
  const auto glyphs = shown.find("child \u2588\u25BA");
  // Searches from the end, for the last time the alternate screen is left; the order checks below
  // then place the drawing between entering and leaving.
  const auto leave = shown.rfind("\x1b[?1049l");
  ASSERT_NE(enter, std::string::npos);
  ASSERT_NE(glyphs, std::string::npos);
  ASSERT_NE(leave, std::string::npos);
  EXPECT_LT(enter, glyphs);
  EXPECT_LT(glyphs, leave);
  // 227 is the xterm index for DOS colour 14, the foreground the child sets.
  EXPECT_NE(shown.find("\x1b[38;5;227m"), std::string::npos) << "yellow foreground";
  EXPECT_TRUE(child.modesAsBefore());
}

TEST(NcursesTerminal, EndingSignalsRestoreTheTerminalAndEndByTheSignal) {
  for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
    PtyChild child;
    ASSERT_TRUE(child.waitReady());
    kill(child.pid(), signalNumber);
    const int status = child.waitEnd();
    // The wait status must show death by the signal itself; a child that cleaned up and then
    // exited normally would fail here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << "signal " << signalNumber;
    EXPECT_NE(child.shown().rfind("\x1b[?1049l"), std::string::npos) << "signal " << signalNumber;
    EXPECT_TRUE(child.modesAsBefore()) << "signal " << signalNumber;
  }
}

TEST(NcursesTerminal, RefusesTypesThatCannotPlaceTheCursorBeforeDrawingAnything) {
  for (const char* term : {"dumb", "no-such-terminal-type"}) {
    SCOPED_TRACE(term);
    PtyChild child(25, 80, term);
    // There is no waitReady here: a refusing child never sends its ready byte.
    const int status = child.waitEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kRefusedStatus);
    // Compared as hex so that a stray escape sequence would be legible in the failure message.
    EXPECT_EQ(hex(child.shown()), "");
    EXPECT_TRUE(child.modesAsBefore());
  }
}

TEST(NcursesTerminal, WithoutAnAlternateScreenLeavingClearsWhatWasDrawn) {
  // The "linux" entry has no alternate screen, so the drawn page would stay visible after the end.
  PtyChild child(25, 80, "linux");
  ASSERT_TRUE(child.waitReady());
  child.type("q");
  EXPECT_EQ(child.nextKey(), "q");
  const int status = child.waitEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string& shown = child.shown();
  const auto glyphs = shown.find("child");
  // Cursor home followed by erase to the end of the screen; the last occurrence is the one that
  // matters.
  const auto clear = shown.rfind("\x1b[H\x1b[J");
  ASSERT_NE(glyphs, std::string::npos);
  ASSERT_NE(clear, std::string::npos);
  EXPECT_LT(glyphs, clear);
  EXPECT_EQ(shown.find("child", glyphs + 1), std::string::npos) << "nothing drawn after the clear";
}

TEST(NcursesTerminal, KeysTypedWhileTheSizeMessageShowsAreDropped) {
  // 20 rows by 60 columns is below the least size, so the child shows the message instead of its
  // page.
  PtyChild child(20, 60);
  ASSERT_TRUE(child.waitReady());
  child.drain(100ms);
  EXPECT_NE(child.shown().find("at least 80 x 24"), std::string::npos);
  EXPECT_NE(child.shown().find("Ctrl+C quits."), std::string::npos);
  child.type("a");
  // Gives the child time to read "a" while the message is still up; after the resize it would
  // count as an ordinary key.
  child.drain(200ms);
  // Exactly the least size the message names, so this also checks that the limit itself is
  // accepted.
  child.resize(24, 80);
  child.drain(200ms);
  child.type("b");
  // Had "a" been kept, it would be reported first and arrive here.
  EXPECT_EQ(child.nextKey(), "b");
  child.type("q");
  EXPECT_EQ(child.nextKey(), "q");
  child.waitEnd();
}

TEST(NcursesTerminal, RefusesToStartWithoutATerminal) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // stdin from a pipe: not a terminal.
    int fds[2];
    if (pipe(fds) != 0) _exit(3);
    // The standard input must be replaced before the terminal is built, as the test may itself be
    // run from a real terminal.
    dup2(fds[0], STDIN_FILENO);
    try {
      NcursesTerminal terminal;
      // Status 1 means the terminal started on a pipe; only the refusal below gives the 0 the
      // parent expects.
      _exit(1);
    } catch (const TerminalUnavailable&) {
      _exit(0);
    }
    _exit(2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace melotar
