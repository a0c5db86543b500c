#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/EndingSignals.h"
#include "platform/FileAccess.h"
#include "support/TempDirectory.h"

namespace melotar::testing {
namespace {

namespace fs = std::filesystem;

// The cleanups reach only process-wide state, as a signal handler must.
char gFirstPath[256];
char gSecondPath[256];
void removeFirst(int) { RemoveFile(gFirstPath); }
void removeSecond(int) { RemoveFile(gSecondPath); }
bool deferOnce(int) {
  static volatile std::sig_atomic_t deferred = 0;
  if (deferred != 0) return false;
  deferred = 1;
  return true;
}

// How a child that installed the handler and raised `signals` in turn ended.
int endedChild(const fs::path& dir, bool deferral, std::initializer_list<int> signals) {
  const pid_t child = ::fork();
  if (child == 0) {
    const struct rlimit noCore {};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::snprintf(gFirstPath, sizeof gFirstPath, "%s", (dir / "first").c_str());
    std::snprintf(gSecondPath, sizeof gSecondPath, "%s", (dir / "second").c_str());
    ending_signals::AddCleanup(removeFirst);
    ending_signals::AddCleanup(removeSecond);
    ending_signals::InstallHandler();
    if (deferral) ending_signals::SetDeferral(deferOnce);
    for (const int signalNumber : signals) std::raise(signalNumber);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// Every ending signal runs every cleanup, then ends the process by itself.
TEST(EndingSignals, EachEndingSignalRunsTheCleanupsAndEndsTheProcessByIt) {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    SCOPED_TRACE(signalNumber);
    EXPECT_TRUE(ending_signals::IsEndingSignal(signalNumber));
    TempDirectory dir;
    dir.write("first", "");
    dir.write("second", "");
    const int status = endedChild(dir.path(), false, {signalNumber});
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
    EXPECT_FALSE(fs::exists(dir / "first"));
    EXPECT_FALSE(fs::exists(dir / "second"));
  }
  EXPECT_FALSE(ending_signals::IsEndingSignal(SIGWINCH));
}

// A deferral takes the first signal over (the program goes on); the second
// ends the process after the cleanups.
TEST(EndingSignals, ADeferralTakesTheFirstSignalAndTheSecondEnds) {
  TempDirectory dir;
  dir.write("first", "");
  dir.write("second", "");
  const int deferred = endedChild(dir.path(), true, {SIGTERM});
  EXPECT_TRUE(WIFEXITED(deferred) && WEXITSTATUS(deferred) == 0) << deferred;
  EXPECT_TRUE(fs::exists(dir / "first"));
  const int ended = endedChild(dir.path(), true, {SIGTERM, SIGINT});
  EXPECT_TRUE(WIFSIGNALED(ended) && WTERMSIG(ended) == SIGINT) << ended;
  EXPECT_FALSE(fs::exists(dir / "first"));
}

// A cleanup that takes its time, and tells when it has begun.
std::atomic<bool> gSlowBegun{false};
void removeFirstSlowly(int) {
  gSlowBegun.store(true);
  const struct timespec pause { 0, 200'000'000 };
  ::nanosleep(&pause, nullptr);
  RemoveFile(gFirstPath);
}

// A second signal that lands on another thread while the first one's
// cleanups run waits for them: the process ends by the first, its files gone.
TEST(EndingSignals, ASecondSignalOnAnotherThreadWaitsForTheFirstsCleanups) {
  TempDirectory dir;
  dir.write("first", "");
  const pid_t child = ::fork();
  if (child == 0) {
    const struct rlimit noCore {};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::snprintf(gFirstPath, sizeof gFirstPath, "%s", (dir / "first").c_str());
    ending_signals::AddCleanup(removeFirstSlowly);
    ending_signals::InstallHandler();
    std::thread second([] {
      while (!gSlowBegun.load()) std::this_thread::yield();
      std::raise(SIGTERM);  // to this thread
    });
    second.detach();
    std::raise(SIGINT);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_FALSE(fs::exists(dir / "first"));
}

}  // namespace
}  // namespace melotar::testing
