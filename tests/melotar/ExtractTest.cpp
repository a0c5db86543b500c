// `extract`: many worlds at once, each TUN file byte for byte what tunemine
// writes for the same answers; failures reported while the others go on;
// existing files kept unless forced.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "CliTestSupport.h"
#include "TunemineRun.h"
#include "common/RunTimeError.h"
#include "melotar/BatchExtract.h"
#include "melotar/OutputFile.h"
#include "melotar/ProgressBar.h"

namespace melotar::testing {
namespace {

std::filesystem::path SharedWorlds() { return std::filesystem::path(MELOTAR_SHARED_DIR) / "worlds"; }

// Sorted because directory_iterator gives no fixed order. The extension is compared in lower case,
// so TOWN.ZZT is taken as well as town.zzt.
std::vector<std::filesystem::path> WorldFiles() {
  std::vector<std::filesystem::path> worlds;
  for (const auto& entry : std::filesystem::directory_iterator(SharedWorlds())) {
    std::string extension = entry.path().extension().string();
    // std::tolower is undefined for negative values other than EOF, which a plain char above 127
    // can be, hence the cast to unsigned char first.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".zzt") worlds.push_back(entry.path());
  }
  std::sort(worlds.begin(), worlds.end());
  return worlds;
}

TEST(MelotarExtract, EveryWorldAtOnceIsByteForByteWhatTunemineWrites) {
  if (!std::filesystem::is_directory(SharedWorlds())) GTEST_SKIP() << "no shared worlds at " << SharedWorlds();
  if (!std::filesystem::exists(std::filesystem::path(MELOTAR_BIN_DIR) / "tunemine"))
    GTEST_SKIP() << "tunemine not built";
  const auto worlds = WorldFiles();
  ASSERT_FALSE(worlds.empty());
  // The empty string stands for a run without --min-length. Each pass has its own two folders, so
  // no file of the first pass can satisfy the second.
  for (const std::string minimumLength : {"", "12"}) {
    TempDirectory ours;
    TempDirectory theirs;
    std::vector<std::string> args = {"extract", "--exact", "-d", ours.path().string()};
    if (!minimumLength.empty()) args.insert(args.end(), {"--min-length", minimumLength});
    for (const auto& world : worlds) args.push_back(world.string());
    const CliRun run = RunCli(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Extracted " + std::to_string(worlds.size()) + " of " + std::to_string(worlds.size())),
              std::string::npos)
        << run.out;

    for (const auto& world : worlds) {
      const std::string title = world.stem().string();
      const auto theirFile = theirs / (title + ".tun");
      // tunemine is given the world's file name without extension as the title, which is the title
      // extract is expected to choose by itself. With another title the two files would differ in
      // their $TITLE line.
      ASSERT_TRUE(RunTunemine(world, theirFile, title, minimumLength)) << world;
      const std::string expected = readFile(theirFile);
      const std::string actual = readFile(ours / (title + ".tun"));
      // Two empty files would compare equal, so an empty result from tunemine has to stop the test
      // here.
      ASSERT_FALSE(expected.empty()) << world;
      // The two programs run at different moments, so the timestamp is taken out of both sides
      // before they are compared.
      EXPECT_EQ(WithoutTimestamp(actual), WithoutTimestamp(expected)) << world << " min " << minimumLength;
      EXPECT_NE(actual.find("; $TITLE " + title + "\r\n"), std::string::npos) << world;
    }
  }
}

TEST(MelotarExtract, AFailingWorldIsReportedAndTheOthersGoOn) {
  TempDirectory dir;
  const auto good = dir / "good.zzt";
  const auto other = dir / "other.ZZT";
  // Two #play lines in a row make one song of two lines. With the single line of other.ZZT that
  // gives the 2 songs and 3 lines of the summary below.
  writeFile(good, "board\r#play tcdefgab\r#play cdefgabc\rend\r");
  writeFile(other, "#play qcqdqeqf\r");
  writeFile(dir / "empty.zzt", "");
  std::filesystem::create_directory(dir / "folder.zzt");
  const auto out = dir / "out";
  std::filesystem::create_directory(out);

  // The three failing paths stand between the two good ones, so other.tun can only appear if the
  // run continues past each failure.
  const CliRun run = RunCli({"extract", "-d", out.string(), good.string(), (dir / "missing.zzt").string(),
                             (dir / "empty.zzt").string(), (dir / "folder.zzt").string(), other.string()});
  EXPECT_EQ(run.exitCode, melotar::kExitFailure);
  EXPECT_EQ(CountLines(run.err), 3) << run.err;
  EXPECT_NE(run.err.find("missing.zzt: file not found"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("empty.zzt: is empty"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("folder.zzt: is a directory"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("Extracted 2 of 5 worlds: 2 songs, 3 lines, 3 failures"), std::string::npos) << run.out;
  EXPECT_NE(readFile(out / "good.tun").find("\r\ntcdefgab\r\ncdefgabc\r\n; $SONG ENDS\r\n"), std::string::npos);
  EXPECT_NE(readFile(out / "other.tun").find("; $TITLE other\r\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out / "missing.tun"));
  EXPECT_FALSE(std::filesystem::exists(out / "empty.tun"));
  // Nothing half-written is left behind.
  int entries = 0;
  // The two entries are good.tun and other.tun; a leftover temporary file under whatever name
  // would raise the count.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(out)) ++entries;
  EXPECT_EQ(entries, 2);
}

TEST(MelotarExtract, ExistingFilesAreKeptUnlessForced) {
  TempDirectory dir;
  const auto world = dir / "town.zzt";
  writeFile(world, "#play cdefgab\r");
  writeFile(dir / "town.tun", "precious");

  const CliRun refused = RunCli({"extract", "-d", dir.path().string(), world.string()});
  EXPECT_EQ(refused.exitCode, melotar::kExitFailure);
  EXPECT_NE(refused.err.find("town.tun: file already exists (use --force to overwrite)"), std::string::npos)
      << refused.err;
  EXPECT_EQ(readFile(dir / "town.tun"), "precious");

  const CliRun forced = RunCli({"extract", "--force", "-d", dir.path().string(), world.string()});
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_NE(readFile(dir / "town.tun").find("\r\ncdefgab\r\n"), std::string::npos);
}

TEST(MelotarExtract, TheWorldItselfIsNeverTheOutputEvenWhenForced) {
  TempDirectory dir;
  // The output name is the input's stem plus .tun in the -d folder, so a world already called
  // song.tun there maps onto itself. --force lifts the refusal for existing files but not this
  // one.
  const auto world = dir / "song.tun";
  const std::string bytes = "#play cdefgab\r";
  writeFile(world, bytes);
  const CliRun run = RunCli({"extract", "--force", "-d", dir.path().string(), world.string()});
  EXPECT_EQ(run.exitCode, melotar::kExitFailure);
  EXPECT_NE(run.err.find("is the input file itself"), std::string::npos) << run.err;
  EXPECT_EQ(readFile(world), bytes);
}

// Both worlds map to town.tun. The one given first keeps the name, as its notes cdefgab show, and
// the second is reported as a clash within the run rather than as a file that already existed.
TEST(MelotarExtract, TwoWorldsOfOneNameDoNotOverwriteEachOther) {
  TempDirectory dir;
  std::filesystem::create_directories(dir / "a");
  std::filesystem::create_directories(dir / "b");
  writeFile(dir / "a" / "town.zzt", "#play cdefgab\r");
  writeFile(dir / "b" / "town.zzt", "#play gabcdef\r");
  const CliRun run = RunCli(
      {"extract", "-d", dir.path().string(), (dir / "a" / "town.zzt").string(), (dir / "b" / "town.zzt").string()});
  EXPECT_EQ(run.exitCode, melotar::kExitFailure);
  EXPECT_NE(readFile(dir / "town.tun").find("\r\ncdefgab\r\n"), std::string::npos);
  EXPECT_NE(run.err.find("another world of this run also writes"), std::string::npos) << run.err;
}

// World i holds i % 5 + 1 songs and has its own number in its notes, so a file written under the
// wrong name or with another world's songs is noticed.
TEST(MelotarExtract, ManyWorldsOverManyThreadsEachGetTheirOwnFile) {
  TempDirectory dir;
  melotar::BatchOptions options;
  for (int i = 0; i < 64; ++i) {
    const auto world = dir / ("w" + std::to_string(i) + ".zzt");
    std::string bytes;
    // The run of carriage returns separates the #play lines far enough to count as songs of their
    // own, where adjacent ones would join into one song.
    for (int song = 0; song <= i % 5; ++song) bytes += "#play cdefg" + std::to_string(i) + "\r\r\r\r\r\r";
    writeFile(world, bytes);
    options.worlds.push_back(world);
  }
  options.outputDirectory = dir / "out";
  std::filesystem::create_directory(options.outputDirectory);
  options.threads = 8;
  std::atomic<std::int64_t> lastDone{0};
  const melotar::BatchSummary summary = melotar::ExtractWorlds(options, [&](std::int64_t done) {
    std::int64_t seen = lastDone.load();
    // Keeps the largest count even if calls overlap or come out of order. A failed exchange
    // reloads `seen`, and the loop ends once a value at least as large as `done` is stored: 10
    // arriving after 12 changes nothing.
    while (done > seen && !lastDone.compare_exchange_weak(seen, done)) {
    }
  });
  EXPECT_EQ(summary.failures, 0);
  EXPECT_EQ(summary.threadsUsed, 8u);
  EXPECT_EQ(lastDone.load(), 64);
  std::int64_t songs = 0;
  // The 60 worlds from 0 to 59 give 12 rounds of 1+2+3+4+5 = 180 songs and the last four give
  // 1+2+3+4 = 10, so 190 in all.
  for (int i = 0; i < 64; ++i) songs += i % 5 + 1;
  EXPECT_EQ(summary.songs, songs);
  // umask can only be read by setting it, so it is set to 0 and put back at once. It belongs to
  // the whole process, and a file created in between would get too wide a mode.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  for (int i = 0; i < 64; ++i) {
    const auto output = options.outputDirectory / ("w" + std::to_string(i) + ".tun");
    // Every file gets the mode an ordinary create gives, whichever worker wrote it.
    struct stat info {};
    ASSERT_EQ(::stat(output.c_str(), &info), 0);
    // With a mask of 022 this expects 0644. The & 0777 drops the file type bits that st_mode also
    // carries.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << i;
    const std::string tun = readFile(output);
    EXPECT_NE(tun.find("; $TITLE w" + std::to_string(i) + "\r\n"), std::string::npos);
    // Looks for the last song: world 7 has 7 % 5 + 1 = 3 songs, so its file must hold "$SONG 3"
    // followed by cdefg7.
    EXPECT_NE(tun.find("; $SONG " + std::to_string(i % 5 + 1) + "\r\ncdefg" + std::to_string(i) + "\r\n"),
              std::string::npos)
        << i;
  }
}

TEST(ProgressBar, LineShowsCellsCountAndPercent) {
  struct Case {
    std::int64_t done, total;
    std::string line;
  };
  // Cells are rounded down: 1 of 4 over 10 cells is 2.5, shown as 2. A count past the total is
  // held to it, so 9 of 4 reads 4/4, and a total of 0 counts as complete instead of dividing by
  // zero.
  const std::vector<Case> cases = {
      {0, 4, "x [..........] 0/4 (0%)"},   {1, 4, "x [##........] 1/4 (25%)"},  {4, 4, "x [##########] 4/4 (100%)"},
      {9, 4, "x [##########] 4/4 (100%)"}, {0, 0, "x [##########] 0/0 (100%)"},
  };
  for (const Case& c : cases) EXPECT_EQ(melotar::ProgressBar::Line("x", c.done, c.total, 10), c.line);
}

TEST(ProgressBar, OffATerminalItPrintsNothing) {
  std::ostringstream out;
  // The false says the stream is no terminal. Even a full count followed by finish must then leave
  // the stream untouched, so redirected output gets no bar.
  melotar::ProgressBar bar(out, false, "x", 3);
  bar.update(3);
  bar.finish();
  EXPECT_EQ(out.str(), "");
}

// A bar that shows only after a while leaves nothing for a job done sooner,
// and shows the final state when that time has passed.
TEST(ProgressBar, ABarThatWaitsShowsOnlyOnceItsTimeHasCome) {
  std::ostringstream quick;
  // An hour cannot pass within the test, so neither update nor finish may print. The zero delay
  // below is over at once, which tests both sides without sleeping.
  melotar::ProgressBar waiting(quick, true, "x", 3, std::chrono::hours(1));
  waiting.update(3);
  waiting.finish();
  EXPECT_EQ(quick.str(), "");

  std::ostringstream slow;
  melotar::ProgressBar due(slow, true, "x", 3, std::chrono::milliseconds(0));
  due.update(1);
  due.update(3);
  due.finish();
  EXPECT_NE(slow.str().find("3/3"), std::string::npos) << slow.str();
}

}  // namespace
}  // namespace melotar::testing
