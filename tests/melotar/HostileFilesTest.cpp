// Collections made to exhaust memory, read by every reader of TUN files: a
// long title, a long first line without a line end, a song of NULs, a large
// sparse file. Each program's work runs in a child process whose peak
// resident memory is read from /proc and must stay under 32 MB, where
// holding any of these lines would take more. The sizes here are the least
// that show it; bench/run hostile runs the full ones (MELOTAR_HOSTILE_FULL=1:
// 200 MB, 200 MB, 400 MB, 4 GB) with a bound of 64 MB. A MIDI render of one
// long line of notes, by each translator, is held to the same bound (4 MB
// of notes here, 110 MB in full), where keeping the notes would take more.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "jukebox/JukeboxIo.h"
#include "jukebox/JukeboxState.h"
#include "jukebox/MainLoop.h"
#include "jukebox/StartUp.h"
#include "melotar/Cli.h"
#include "melotar/CollectionInfo.h"
#include "melotar/ErrorText.h"
#include "music/LinePlayer.h"
#include "music/SongData.h"
#include "platform/TextFile.h"
#include "support/TempDirectory.h"
#include "terminal/MemoryTerminal.h"
#include "terminal/TextScreen.h"

namespace melotar::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = 1024 * 1024;

struct Sizes {
  std::uint64_t titleMiB;
  std::uint64_t firstLineMiB;
  std::uint64_t nulSongMiB;
  std::uint64_t sparseMiB;
  std::uint64_t notesLineMiB;
  long peakLimitKiB;
};

Sizes ChosenSizes() {
  const char* full = std::getenv("MELOTAR_HOSTILE_FULL");
  if (full != nullptr && std::string(full) == "1") return {200, 200, 400, 4096, 110, 64 * 1024};
  return {64, 64, 40, 256, 4, 32 * 1024};
}

// A tone output that plays nothing and keeps nothing.
class SilentToneOutput : public ToneOutput {
 public:
  void playMusic(std::string_view) override {}
  void playTone(int, float) override {}
  int pendingNotes() const override { return 0; }
  bool waitForNoPendingNotes(std::chrono::microseconds) override { return true; }
  std::chrono::microseconds now() const override { return {}; }
};

class NoStrikes : public notedesk::NoteStriker {
 public:
  void strike(std::string_view) override {}
};

// Peak resident memory of this process in KiB (VmHWM), -1 when unknown.
long PeakKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

struct ChildRun {
  bool ran = false;
  long peakKiB = -1;
  std::string failure;  // what the child reported instead of a peak
};

// Runs `work` in a child process, its peak counted from the fork (the
// parent's memory is the child's starting point, reset by clear_refs).
ChildRun RunAndMeasure(const std::function<void()>& work) {
  int ends[2];
  ChildRun run;
  if (::pipe(ends) != 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    std::string report;
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    try {
      work();
      report = std::to_string(PeakKiB());
    } catch (const std::exception& error) {
      report = std::string("failed: ") + error.what();
    }
    [[maybe_unused]] const auto written = ::write(ends[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(ends[1]);
  std::string report;
  char block[256];
  for (ssize_t got; (got = ::read(ends[0], block, sizeof block)) > 0;)
    report.append(block, static_cast<std::size_t>(got));
  ::close(ends[0]);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  run.ran = WIFEXITED(raw) && !report.empty();
  if (report.rfind("failed: ", 0) == 0) {
    run.failure = report;
  } else if (run.ran) {
    run.peakKiB = std::stol(report);
  }
  return run;
}

void WriteAt(const fs::path& path, std::uint64_t offset, const std::string& bytes) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(offset));
  file << bytes;
}

// A file of `sizeBytes` zeros that takes no disk (sparse), with `head` at
// its start.
void SparseFile(const fs::path& path, std::uint64_t sizeBytes, const std::string& head) {
  std::ofstream(path, std::ios::binary) << head;
  fs::resize_file(path, sizeBytes);
}

struct Program {
  const char* name;
  std::function<void(const std::string& path)> work;
};

// The collection as info describes it, or, for a file that holds no line of
// the TUN format, its refusal as the error.
melotar::CollectionInfo DescribedOrNoCollection(const std::string& path) {
  try {
    return melotar::DescribeCollection(path);
  } catch (const melotar::Refusal& refusal) {
    if (std::string(refusal.what()).find(": not a TUN collection") == std::string::npos) throw;
    melotar::CollectionInfo info;
    info.path = path;
    info.error = refusal.what();
    return info;
  }
}

std::vector<Program> Programs(const fs::path& dir) {
  return {
      {"jukebox",
       [](const std::string& path) {
         TextScreen screen;
         MemoryTerminal terminal;
         terminal.setIdleLimit(0);
         SilentToneOutput tone;
         JukeboxIo io{screen, terminal, tone};
         JukeboxState state;
         // A file without songs is refused, as jukebox refuses it.
         if (LoadCollectionForPlayback(state, io, path) != StartUpOutcome::Ready) return;
         LineLoop loop(state, io);
         loop.Run(100000);
       }},
      {"notedesk",
       [](const std::string& path) {
         FileBytes entries(path);
         const notedesk::LoadedCollection collection = notedesk::ReadCollectionEntries(entries);
         SilentToneOutput tone;
         NoStrikes striker;
         FileBytes numbers(path);
         for (const int song : notedesk::SongNumbersInFile(numbers)) {
           notedesk::MusicLinePlayer player(tone, striker);
           FileBytes file(path);
           notedesk::ForEachSongLineInPieces(
               file, song, [&](std::string_view piece) { player.feed(piece); }, [&] { player.finish(); });
         }
       }},
      // A file without a line of the TUN format is read to its end and
      // refused as no collection.
      {"melotar info",
       [](const std::string& path) {
         std::ostringstream out;
         WriteInfoText(out, DescribedOrNoCollection(path));
       }},
      {"melotar info --json",
       [](const std::string& path) {
         std::ostringstream out;
         WriteCollectionJson(out, DescribedOrNoCollection(path));
       }},
      {"melotar render",
       [dir](const std::string& path) {
         const std::string output = (dir / "out.wav").string();
         const char* argv[] = {"melotar", "render", "-q", "-f", "-o", output.c_str(), path.c_str()};
         std::ostringstream out;
         std::ostringstream err;
         melotar::RunMelotar(7, argv, out, err);
       }},
  };
}

TEST(HostileFiles, EveryReaderStaysInBoundedMemoryOnAnyFile) {
  if (PeakKiB() < 0) GTEST_SKIP() << "no /proc/self/status to read the peak memory from";
  const Sizes sizes = ChosenSizes();
  TempDirectory dir;
  const std::string songTail = "\r\n; $SONGS BEGIN\r\n; $SONG 1\r\ncdefg\r\n; $SONG ENDS\r\n; $SONGS END\r\n";
  const std::string header = "; Melotar File v1.0\r\n";
  const fs::path title = dir.path() / "title.tun";
  SparseFile(title, sizes.titleMiB * kMiB, header + "; $TITLE ");
  WriteAt(title, sizes.titleMiB * kMiB, songTail);
  const fs::path firstLine = dir.path() / "firstline.tun";
  {
    std::ofstream out(firstLine, std::ios::binary);
    const std::string block(kMiB, 'x');
    for (std::uint64_t k = 0; k < sizes.firstLineMiB; ++k) out << block;
  }
  const fs::path nuls = dir.path() / "nuls.tun";
  SparseFile(nuls, sizes.nulSongMiB * kMiB, header + "; $TITLE Nuls\r\n; $SONGS BEGIN\r\n; $SONG 1\r\n");
  const fs::path sparse = dir.path() / "sparse.tun";
  SparseFile(sparse, sizes.sparseMiB * kMiB, "");

  for (const fs::path& file : {title, firstLine, nuls, sparse}) {
    for (const Program& program : Programs(dir.path())) {
      const auto started = std::chrono::steady_clock::now();
      const ChildRun run = RunAndMeasure([&] { program.work(file.string()); });
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      const std::string what = std::string(program.name) + " on " + file.filename().string();
      ASSERT_TRUE(run.ran) << what;
      EXPECT_EQ(run.failure, "") << what;
      EXPECT_GT(run.peakKiB, 0) << what;
      EXPECT_LT(run.peakKiB, sizes.peakLimitKiB) << what;
      std::printf("%-22s %-16s peak %6ld KiB  %.2f s\n", program.name, file.filename().c_str(), run.peakKiB, seconds);
    }
  }
}

TEST(HostileFiles, MidiOfALongLineOfNotesStaysInBoundedMemory) {
  if (PeakKiB() < 0) GTEST_SKIP() << "no /proc/self/status to read the peak memory from";
  const Sizes sizes = ChosenSizes();
  TempDirectory dir;
  // 32nd notes, two bytes each: a note for every two bytes of the line.
  const fs::path notes = dir.path() / "notes.tun";
  {
    std::ofstream out(notes, std::ios::binary);
    out << "; Melotar File v1.0\r\n; $SONG 1\r\n";
    std::string block;
    for (std::uint64_t k = 0; k < kMiB / 2; ++k) block += "tc";
    for (std::uint64_t k = 0; k < sizes.notesLineMiB; ++k) out << block;
    out << "\r\n; $SONG ENDS\r\n";
  }
  const fs::path output = dir.path() / "notes.mid";
  const std::vector<std::vector<std::string>> translators = {{}, {"--translator", "studio"}, {"--engine", "zzt"}};
  for (const std::vector<std::string>& translator : translators) {
    std::vector<std::string> args = {"melotar", "render", "-q", "-f", "-o", output.string(), notes.string()};
    args.insert(args.end(), translator.begin(), translator.end());
    const std::string what = translator.empty() ? "jukebox" : translator[1];
    const auto started = std::chrono::steady_clock::now();
    const ChildRun run = RunAndMeasure([&] {
      std::vector<const char*> argv;
      for (const std::string& arg : args) argv.push_back(arg.c_str());
      std::ostringstream out;
      std::ostringstream err;
      if (melotar::RunMelotar(static_cast<int>(argv.size()), argv.data(), out, err) != 0)
        throw std::runtime_error(err.str());
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(run.ran) << what;
    EXPECT_EQ(run.failure, "") << what;
    EXPECT_GT(run.peakKiB, 0) << what;
    EXPECT_LT(run.peakKiB, sizes.peakLimitKiB) << what;
    // Every note is in the file: a note on and off of 8 bytes at least.
    EXPECT_GT(fs::file_size(output), sizes.notesLineMiB * kMiB / 2 * 8) << what;
    std::printf("melotar render mid %-8s %3llu MiB of notes: peak %6ld KiB  %.2f s\n", what.c_str(),
                static_cast<unsigned long long>(sizes.notesLineMiB), run.peakKiB, seconds);
  }
}

}  // namespace
}  // namespace melotar::testing
