// The command line's own behaviour: help and version everywhere, usage errors
// and failures as one line on stderr with a non-zero exit code.
#include <gtest/gtest.h>

#include "CliTestSupport.h"

namespace melotar::testing {
namespace {

TEST(MelotarCommandLine, EverySubcommandHasHelpAndVersion) {
  // The empty string stands for the program without a subcommand; the loop variable is a
  // std::string so that empty() and + work on it.
  for (const std::string command : {"", "info", "render", "line", "extract"}) {
    std::vector<std::string> prefix;
    if (!command.empty()) prefix.push_back(command);

    auto helpArgs = prefix;
    helpArgs.push_back("--help");
    const CliRun help = RunCli(helpArgs);
    EXPECT_EQ(help.exitCode, 0) << command;
    // The usage line is "Usage: melotar" for the program and "Usage: melotar info" for info. The
    // parentheses keep the choice apart from the + before it.
    EXPECT_NE(help.out.find("Usage: melotar" + (command.empty() ? "" : " " + command)), std::string::npos)
        << command << ": " << help.out;
    EXPECT_EQ(help.err, "") << command;

    // Starts again from the prefix, not from helpArgs, so that --version is the only option given.
    auto versionArgs = prefix;
    versionArgs.push_back("--version");
    const CliRun version = RunCli(versionArgs);
    EXPECT_EQ(version.exitCode, 0) << command;
    // rfind with position 0 can match at the start only, so this tests a prefix.
    EXPECT_EQ(version.out.rfind("melotar ", 0), 0u) << command << ": " << version.out;
  }
}

TEST(MelotarCommandLine, TheMainHelpNamesTheFourCommands) {
  const CliRun help = RunCli({"--help"});
  for (const char* command : {"info", "render", "line", "extract"}) {
    EXPECT_NE(help.out.find(command), std::string::npos) << command;
  }
}

TEST(MelotarCommandLine, MistakesAreOneLineOnStderrWithANonZeroExit) {
  TempDirectory dir;
  // The empty first row runs melotar with no arguments at all. The rows are judged by the form of
  // the report, not its wording, so one loop serves usage errors and failed work alike.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"bogus"},
      {"info"},
      {"info", "--frobnicate", "x.tun"},
      {"render", "x.tun"},
      {"render", "x.tun", "-o", "out.wav", "--translator", "nobody"},
      {"render", "x.tun", "-o", "out.wav", "--song", "0"},
      {"render", "x.tun", "-o", "out.wav", "--engine", "zzt", "--translator", "studio"},
      {"line"},
      {"extract"},
      {"extract", "w.zzt", "--min-length", "many"},
      // Failures of the work itself.
      {"info", (dir / "missing.tun").string()},
      {"render", (dir / "missing.tun").string(), "-o", (dir / "out.wav").string()},
      {"line", "cde", "-o", (dir / "out.aac").string()},
      {"line", "cde", "-o", (dir / "no-such-dir" / "out.wav").string()},
      {"extract", "w.zzt", "-d", (dir / "no-such-dir").string()},
  };
  for (const auto& args : cases) {
    const CliRun run = RunCli(args);
    std::string shown;
    for (const auto& arg : args) shown += arg + " ";
    EXPECT_NE(run.exitCode, 0) << shown;
    // Exactly one line also means that no help text is printed along with the error.
    EXPECT_EQ(CountLines(run.err), 1) << shown << "-> " << run.err;
    EXPECT_EQ(run.err.rfind("melotar: ", 0), 0u) << shown << "-> " << run.err;
    EXPECT_EQ(run.out, "") << shown;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.mp3"));
}

// notedesk's translator answers to the program's name and to its older
// name, studio, which scripts keep; both play by notedesk's rules, not
// jukebox's.
TEST(MelotarCommandLine, NotedesksTranslatorAnswersToBothItsNames) {
  TempDirectory dir;
  // A blank before the notes and upper case: notedesk trims and lowers a
  // line, jukebox plays the blank as a rest.
  const std::string line = " CDEFG";
  // Filled in the loop's order: 0 is notedesk, 1 is studio, 2 is jukebox. The comparisons at the
  // end rely on it.
  std::vector<std::string> rendered;
  for (const char* name : {"notedesk", "studio", "jukebox"}) {
    // Each name gets its own file, so no run meets an output that already exists.
    const std::filesystem::path out = dir / (std::string(name) + ".wav");
    const CliRun run = RunCli({"line", line, "--translator", name, "-o", out.string()});
    // A failed run has to end the test here, because rendered would then be shorter than the
    // indexes used below.
    ASSERT_EQ(run.exitCode, 0) << name << ": " << run.err;
    rendered.push_back(readFile(out));
  }
  EXPECT_EQ(rendered[0], rendered[1]) << "notedesk and studio are one translator";
  EXPECT_NE(rendered[0], rendered[2]) << "notedesk's rules are not jukebox's";
}

TEST(MelotarCommandLine, HelpCommandQuietVerboseAndNamesAfterDoubleDash) {
  for (const std::string command : {"info", "render", "line", "extract"}) {
    const CliRun help = RunCli({"help", command});
    EXPECT_EQ(help.exitCode, 0) << command;
    EXPECT_NE(help.out.find("Usage: melotar " + command), std::string::npos) << command << ": " << help.out;
  }
  // Asking for help on an unknown command counts as a usage error, not as a successful help.
  EXPECT_EQ(RunCli({"help", "bogus"}).exitCode, melotar::kExitUsage);

  TempDirectory dir;
  // Both inputs have names with a leading dash, which only the -- keeps from being read as
  // options.
  const auto dashed = dir / "-dashed.tun";
  writeFile(dashed, TunText({"; Melotar File v1.0", "; $TITLE Dash", "; $SONG 1", "cde"}));
  const auto world = dir / "-w.zzt";
  writeFile(world, "#play cdefgab\r");
  struct Case {
    std::vector<std::string> args;
    std::string out;  // a part of stdout; "" for none at all
  };
  const std::string out = (dir / "o.wav").string();
  // The order of the rows matters. The quiet render creates o.wav and the verbose one writes it
  // again, so the second needs -f; the two extract rows share their output in the same way.
  const std::vector<Case> cases = {
      {{"info", "-q", "--", dashed.filename().string()}, ""},
      {{"info", "--", dashed.filename().string()}, "Title:      Dash"},
      {{"render", "-q", "-o", out, "--", dashed.filename().string()}, ""},
      {{"render", "-v", "-f", "-o", out, "--", dashed.filename().string()}, "song 1\nWrote "},
      {{"extract", "-q", "-d", dir.path().string(), "--", world.filename().string()}, ""},
      {{"extract", "-v", "-f", "-d", dir.path().string(), "--", world.filename().string()}, "-w.zzt -> "},
  };
  // The inputs are passed as bare file names, since a full path would not begin with a dash. They
  // resolve only from inside dir, so the working directory moves there.
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // The checks in this loop are EXPECTs, which carry on after a failure. An ASSERT would return
  // from the test with the working directory still changed.
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.exitCode, 0) << c.args[0] << " " << c.args[1] << ": " << run.err;
    if (c.out.empty()) {
      EXPECT_EQ(run.out, "") << c.args[0] << " " << c.args[1];
    } else {
      EXPECT_NE(run.out.find(c.out), std::string::npos) << c.args[0] << " " << c.args[1] << ": " << run.out;
    }
  }
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow and before dir goes away.
  std::filesystem::current_path(here);
}

TEST(MelotarCommandLine, UsageErrorsAndFailuresHaveDifferentCodes) {
  // A missing argument is a usage error; a well-formed command whose file does not exist is a
  // failure.
  EXPECT_EQ(RunCli({"info"}).exitCode, melotar::kExitUsage);
  EXPECT_EQ(RunCli({"info", "/nonexistent/x.tun"}).exitCode, melotar::kExitFailure);
}

}  // namespace
}  // namespace melotar::testing
