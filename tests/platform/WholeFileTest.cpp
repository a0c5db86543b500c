#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/TemporaryFiles.h"
#include "platform/WholeFile.h"
#include "support/TempDirectory.h"

namespace melotar::testing {
namespace {

namespace fs = std::filesystem;

FileIdentity IdentityOf(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

bool HoldsOnly(const fs::path& dir, std::size_t entries) {
  std::size_t found = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++found;
  return found == entries;
}

bool IsRiff(std::string_view bytes) { return bytes.starts_with("RIFF"); }

WholeFileRules Rules(bool replace, std::vector<FileIdentity> inputs = {}) {
  WholeFileRules rules;
  rules.replace = replace;
  rules.inputs = std::move(inputs);
  return rules;
}

// Each kind of name: what is refused (and why, with its DOS number), what is
// written, and that a refusal leaves the name and the folder as they were.
TEST(WholeFile, TheRuleForEachKindOfName) {
  TempDirectory dir;
  const fs::path input = dir.write("input.tun", "the input");
  fs::create_hard_link(input, dir / "hard.tun");
  fs::create_symlink(input, dir / "soft.tun");
  dir.write("old.tun", "old");
  dir.write("riff.wav", "RIFF....WAVE");
  const fs::path readOnly = dir.write("read-only.tun", "kept");
  ::chmod(readOnly.c_str(), 0444);
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  dir.write("real.tun", "real");
  fs::create_symlink("real.tun", dir / "link.tun");
  fs::create_symlink("made-by-link.tun", dir / "dangling.tun");
  const WholeFileRules replace = Rules(true, {IdentityOf(input)});
  const WholeFileRules keep = Rules(false, {IdentityOf(input)});
  WholeFileRules wavOnly = Rules(true);
  wavOnly.replaceable = IsRiff;
  struct Case {
    std::string name;
    const WholeFileRules& rules;
    std::optional<TargetProblem> problem;
    int number;             // of the refusal
    std::string writtenAs;  // where "new" is found after a success
  };
  const std::vector<Case> cases = {
      {"fresh.tun", keep, std::nullopt, 0, "fresh.tun"},
      {"old.tun", replace, std::nullopt, 0, "old.tun"},
      {"old.tun", keep, TargetProblem::Exists, 58, ""},
      {"input.tun", replace, TargetProblem::IsInput, 55, ""},
      {"hard.tun", replace, TargetProblem::IsInput, 55, ""},
      {"soft.tun", replace, TargetProblem::IsInput, 55, ""},
      {"read-only.tun", replace, TargetProblem::ReadOnly, 70, ""},
      {"folder", replace, TargetProblem::Directory, 75, ""},
      {"fifo", replace, TargetProblem::NotRegular, 52, ""},
      {"missing/x.tun", replace, TargetProblem::MissingFolder, 76, ""},
      {"link.tun", keep, TargetProblem::Exists, 58, ""},
      {"link.tun", replace, std::nullopt, 0, "real.tun"},
      {"dangling.tun", replace, std::nullopt, 0, "made-by-link.tun"},
      {"riff.wav", wavOnly, std::nullopt, 0, "riff.wav"},
      {"real.tun", wavOnly, TargetProblem::NotReplaceable, 58, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path name = dir / c.name;
    const std::string before = fs::is_regular_file(name) ? readFile(name) : std::string();
    try {
      WholeFile file(name.string(), c.rules);
      file.write("new");
      file.commit();
      EXPECT_FALSE(c.problem.has_value());
    } catch (const TargetRefused& refused) {
      ASSERT_TRUE(c.problem.has_value()) << refused.what();
      EXPECT_EQ(refused.problem(), *c.problem);
      EXPECT_EQ(refused.number(), c.number);
      EXPECT_EQ(refused.where(), name.string());
    }
    if (c.problem) {
      EXPECT_EQ(fs::is_regular_file(name) ? readFile(name) : std::string(), before);
    } else {
      EXPECT_EQ(readFile(dir / c.writtenAs), "new");
    }
  }
  EXPECT_EQ(readFile(input), "the input");
  EXPECT_TRUE(fs::is_symlink(dir / "link.tun"));
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.tun"));
  // Nothing but what the cases made: no temporary file left by any of them.
  EXPECT_TRUE(HoldsOnly(dir.path(), 13));
}

// What happens to the name while the content is written is judged again
// before the rename: a file that appeared where none may be replaced is
// kept, and one that became a directory or a FIFO is refused.
TEST(WholeFile, TheNameIsCheckedAgainBeforeTheRename) {
  struct Case {
    std::string label;
    bool replace;
    TargetProblem problem;
  };
  const std::vector<Case> cases = {
      {"a file appeared", false, TargetProblem::Exists},
      {"a directory appeared", true, TargetProblem::Directory},
      {"a FIFO appeared", true, TargetProblem::NotRegular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDirectory dir;
    const fs::path target = dir / "late.tun";
    {
      WholeFile file(target.string(), Rules(c.replace));
      file.write("new");
      if (c.problem == TargetProblem::Exists) writeFile(target, "arrived first");
      if (c.problem == TargetProblem::Directory) fs::create_directory(target);
      if (c.problem == TargetProblem::NotRegular) {
        ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
      }
      try {
        file.commit();
        ADD_FAILURE() << "committed";
      } catch (const TargetRefused& refused) {
        EXPECT_EQ(refused.problem(), c.problem);
      }
    }
    if (c.problem == TargetProblem::Exists) {
      EXPECT_EQ(readFile(target), "arrived first");
    }
    EXPECT_TRUE(HoldsOnly(dir.path(), 1));
  }
}

TEST(WholeFile, AnUncommittedFileLeavesNothingAndTheOldFileStays) {
  TempDirectory dir;
  dir.write("old.tun", "old");
  {
    WholeFile file((dir / "old.tun").string(), Rules(true));
    file.write(std::string(200000, 'x'));
    EXPECT_TRUE(fs::exists(file.temporaryPath()));
    EXPECT_EQ(fs::path(file.temporaryPath()).parent_path(), dir.path());
  }
  EXPECT_EQ(readFile(dir / "old.tun"), "old");
  EXPECT_TRUE(HoldsOnly(dir.path(), 1));
}

// Small writes are gathered, large ones go straight through; the bytes come
// out in order either way.
TEST(WholeFile, WritesOfEverySizeArriveInOrder) {
  TempDirectory dir;
  std::string expected;
  {
    WholeFile file((dir / "out.bin").string(), Rules(false));
    for (const std::size_t size : {1u, 70000u, 3u, 65535u, 65536u, 2u, 200000u}) {
      const std::string part(size, static_cast<char>('a' + expected.size() % 26));
      file.write(part);
      expected += part;
    }
    file.commit();
  }
  EXPECT_EQ(readFile(dir / "out.bin"), expected);
}

// A replaced file keeps its permission bits; a new one gets 0666 less the
// umask (the process's, as it was when first read).
TEST(WholeFile, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask) {
  TempDirectory dir;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  for (const unsigned mode : {0600u, 0640u, 0664u, 0755u}) {
    SCOPED_TRACE(mode);
    const fs::path old = dir.write("old.tun", "old");
    ::chmod(old.c_str(), mode);
    WholeFile file(old.string(), Rules(true));
    file.write("new");
    file.commit();
    EXPECT_EQ(ModeOf(old), mode);
  }
  WholeFile fresh((dir / "fresh.tun").string(), Rules(false));
  fresh.commit();
  EXPECT_EQ(ModeOf(dir / "fresh.tun"), 0666u & ~mask);
}

// Where the user may give it (root may give any), the group stays too.
TEST(WholeFile, AReplacedFileKeepsItsGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the old file a group other than the user's";
  TempDirectory dir;
  const fs::path old = dir.write("old.tun", "old");
  constexpr gid_t kOtherGroup = 4242;
  ASSERT_EQ(::chown(old.c_str(), static_cast<uid_t>(-1), kOtherGroup), 0);
  WholeFile file(old.string(), Rules(true));
  file.write("new");
  file.commit();
  struct stat info {};
  ASSERT_EQ(::stat(old.c_str(), &info), 0);
  EXPECT_EQ(info.st_gid, kOtherGroup);
}

TEST(WholeFile, TemporaryNamesStayWithin255BytesBesideTheTarget) {
  for (const std::size_t length : {1u, 200u, 242u, 243u, 255u}) {
    SCOPED_TRACE(length);
    const fs::path pattern = TemporaryNameFor("some/folder/" + std::string(length, 'x'));
    const std::string name = pattern.filename().string();
    EXPECT_EQ(pattern.parent_path(), "some/folder");
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(name.substr(0, 2), ".x");
    EXPECT_EQ(name.substr(name.size() - 12), ".part-XXXXXX");
  }
  EXPECT_EQ(TemporaryNameFor("plain.tun"), ".plain.tun.part-XXXXXX");
  TempDirectory dir;
  const fs::path longest = dir / std::string(255, 'w');
  WholeFile file(longest.string(), Rules(false));
  file.commit();
  EXPECT_TRUE(fs::exists(longest));
}

// An ending signal removes the temporary file, or, for a file kept on
// ending, renames what was written so far into place (replacing an old file
// only when it was allowed to at the start).
TEST(WholeFile, AnEndingSignalRemovesTheFileOrKeepsIt) {
  struct Case {
    std::string label;
    bool keptOnEnding;
    bool oldFile;
    std::string expected;  // at the name afterwards; "" for nothing there
  };
  const std::vector<Case> cases = {
      {"removed", false, false, ""},
      {"removed, the old file stays", false, true, "old"},
      {"kept", true, false, "so far"},
      {"kept over the old file", true, true, "so far"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDirectory dir;
    const fs::path target = dir / "out.wav";
    if (c.oldFile) writeFile(target, "old");
    const pid_t child = ::fork();
    if (child == 0) {
      const struct rlimit noCore {};
      ::setrlimit(RLIMIT_CORE, &noCore);
      InstallTemporaryFileCleanup();
      WholeFileRules rules = Rules(true);
      rules.keptOnEnding = c.keptOnEnding;
      WholeFile file(target.string(), rules);
      if (::write(file.descriptor(), "so far", 6) != 6) ::_exit(3);
      std::raise(SIGTERM);
      ::_exit(4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    if (c.expected.empty()) {
      EXPECT_FALSE(fs::exists(target));
    } else {
      EXPECT_EQ(readFile(target), c.expected);
    }
    EXPECT_TRUE(HoldsOnly(dir.path(), c.expected.empty() ? 0 : 1));
  }
}

}  // namespace
}  // namespace melotar::testing
