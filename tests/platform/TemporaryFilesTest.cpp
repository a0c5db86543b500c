#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/TemporaryFiles.h"
#include "platform/WholeFile.h"
#include "support/TempDirectory.h"

namespace melotar::testing {
namespace {

namespace fs = std::filesystem;

int TemporaryFilesIn(const fs::path& dir) {
  int found = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().find(".part-") != std::string::npos) ++found;
  }
  return found;
}

// Workers that write whole files without a pause, each one after another,
// until the signal comes (a batch conversion at -j 4).
[[noreturn]] void WriteUntilEnded(const fs::path& dir) {
  const struct rlimit noCore {};
  ::setrlimit(RLIMIT_CORE, &noCore);
  InstallTemporaryFileCleanup();
  std::vector<std::thread> workers;
  for (int worker = 0; worker < 4; ++worker) {
    workers.emplace_back([&dir, worker] {
      WholeFileRules rules;
      rules.replace = true;
      const std::string name = (dir / ("w" + std::to_string(worker) + ".tun")).string();
      for (;;) {
        WholeFile file(name, rules);
        file.write("some music");
        file.commit();
      }
    });
  }
  for (;;) ::pause();
}

// Whatever the moment an ending signal lands, on whichever thread, no
// temporary file is left: none created while the handler removes them, none
// registered after it has passed.
TEST(TemporaryFiles, AnEndingSignalAtAnyMomentLeavesNoTemporaryFile) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> microseconds(200, 8000);
  int runs = 0;
  int leftBehind = 0;
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    for (int run = 0; run < 12; ++run) {
      TempDirectory dir;
      const pid_t child = ::fork();
      if (child == 0) WriteUntilEnded(dir.path());
      std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
      ::kill(child, signalNumber);
      int status = 0;
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << signalNumber << ": " << status;
      ++runs;
      if (TemporaryFilesIn(dir.path()) > 0) ++leftBehind;
    }
  }
  EXPECT_EQ(leftBehind, 0) << "of " << runs << " runs";
}

}  // namespace
}  // namespace melotar::testing
