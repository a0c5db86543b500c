// Standard input and output: `-o -` carries WAV or FLAC that readers parse
// back to the same samples as a file, and "-" reads a collection from
// standard input. Runs the real program, through a shell pipe.
#include <gtest/gtest.h>

#include <cstdio>

#include "CliTestSupport.h"
#include "sound/SoundFile.h"
#include "support/TempDirectory.h"

namespace melotar::testing {
namespace {

const std::string kSongs = TunText({"; Melotar File v1.0", "; $TITLE Piped", "; $SONGS BEGIN", "; $SONG 1", "qcqeqg",
                                    "; $SONG ENDS", "; $SONG 2", "i0i1h.c", "; $SONG ENDS", "; $SONGS END", "; $EOF"});

// A stream's header may not say how long it is (FLAC from a pipe has no
// frame count); the reader goes to the end.
SoundFileContents ReadStreamedSound(const std::filesystem::path& path) { return readSoundFile(path); }

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

struct ShellRun {
  int status = -1;
  std::string out;
};

// Runs a shell command line and collects its standard output.
ShellRun RunShell(const std::string& command) {
  ShellRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char block[65536];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) run.out.append(block, got);
  run.status = ::pclose(pipe);
  return run;
}

class CliStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(melotar_)) GTEST_SKIP() << "melotar not built";
    collection_ = dir_.write("piped.tun", kSongs);
  }
  std::string melotar_ = std::string(MELOTAR_BIN_DIR) + "/melotar";
  TempDirectory dir_;
  std::filesystem::path collection_;
};

TEST_F(CliStreams, SoundOnStandardOutputReadsBackAsTheFileDoes) {
  struct Case {
    std::vector<std::string> options;  // how the type is chosen
    std::string file;                  // the same render as a file
    std::string magic;
  };
  const std::vector<Case> cases = {
      {{"-t", "wav"}, "same.wav", "RIFF"},
      {{"-t", "flac"}, "same.flac", "fLaC"},
      {{"--type=wav", "--engine", "zzt"}, "zzt.wav", "RIFF"},
  };
  for (const Case& c : cases) {
    std::string options;
    for (const std::string& option : c.options) options += " " + option;
    const ShellRun piped =
        RunShell(melotar_ + " render " + Quoted(collection_.string()) + options + " -o - 2>/dev/null | cat");
    ASSERT_EQ(piped.status, 0) << options;
    ASSERT_GE(piped.out.size(), 4u) << options;
    EXPECT_EQ(piped.out.substr(0, 4), c.magic) << options;
    const auto pipedFile = dir_.write("piped-" + c.file, piped.out);

    std::vector<std::string> args = {"render", collection_.string(), "-o", (dir_ / c.file).string()};
    for (const std::string& option : c.options) {
      if (option.rfind("-t", 0) != 0 && option.rfind("--type", 0) != 0 && option != "wav" && option != "flac")
        args.push_back(option);
    }
    ASSERT_EQ(RunCli(args).exitCode, 0) << options;
    const SoundFileContents fromPipe = ReadStreamedSound(pipedFile);
    const SoundFileContents fromFile = readSoundFile(dir_ / c.file);
    EXPECT_EQ(fromPipe.sampleRate, 48000) << options;
    ASSERT_FALSE(fromFile.samples.empty());
    EXPECT_EQ(fromPipe.samples, fromFile.samples) << options;
  }
}

TEST_F(CliStreams, ACollectionOnStandardInputIsReadLikeAFile) {
  const ShellRun info = RunShell(melotar_ + " info - < " + Quoted(collection_.string()));
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(info.out.rfind("-\n  Title:      Piped\n", 0), 0u) << info.out;
  EXPECT_NE(info.out.find("Songs:      2"), std::string::npos) << info.out;

  const ShellRun json = RunShell(melotar_ + " info --json - < " + Quoted(collection_.string()));
  EXPECT_NE(json.out.find("{\"file\": \"-\", \"kind\": \"collection\", \"title\": \"Piped\""), std::string::npos)
      << json.out;

  const ShellRun render = RunShell(melotar_ + " render - -s 2 -o " + Quoted((dir_ / "in.wav").string()) + " < " +
                                   Quoted(collection_.string()));
  EXPECT_EQ(render.status, 0);
  ASSERT_EQ(RunCli({"render", collection_.string(), "-s", "2", "-o", (dir_ / "file.wav").string()}).exitCode, 0);
  EXPECT_EQ(readSoundFile(dir_ / "in.wav").samples, readSoundFile(dir_ / "file.wav").samples);

  // Empty input is named as standard input, and nothing stays in TMPDIR.
  const TempDirectory tmp;
  const ShellRun empty =
      RunShell("TMPDIR=" + Quoted(tmp.path().string()) + " " + melotar_ + " info - < /dev/null 2>&1");
  EXPECT_NE(empty.status, 0);
  EXPECT_EQ(empty.out, "melotar: -: is empty\n");
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST_F(CliStreams, StandardOutputNeedsAType) {
  const CliRun run = RunCli({"render", collection_.string(), "-o", "-"});
  EXPECT_EQ(run.exitCode, melotar::kExitUsage);
  EXPECT_NE(run.err.find("standard output needs a type"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace melotar::testing
