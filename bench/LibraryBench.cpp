// A collection of 500 songs of 200 music lines each: the load sequence (the
// player's passes one after the other, and melotar's one pass), every line
// read as a song is timed, and 10,000 random GotoLine calls (each followed by
// the ReadLine it prepares) with remembered line offsets, against re-reading
// from the first line each time as a library without offsets must.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "music/SongLibrary.h"
#include "platform/TextFile.h"

namespace {

namespace fs = std::filesystem;
using melotar::SongLibrary;

constexpr int kSongs = 500;
constexpr int kLinesPerSong = 200;
constexpr int kJumps = 10000;

struct Collection {
  std::string path;
  std::int32_t lineCount = 0;
  Collection() {
    path = (fs::temp_directory_path() / ("melotar-bench-" + std::to_string(::getpid()) + ".tun")).string();
    std::ofstream out(path, std::ios::binary);
    std::vector<std::string> lines = {"; Melotar File v1.0", "; $TITLE Bench~collection", "; $GENDATE 01-31-1999",
                                      "; $GENTIME 13:45:00", "; $SONGS BEGIN"};
    const char* music[] = {"tcdefgab+c-bagfedc", "s3cdeqg.x0102", "icegc#d!e+f-g", "h.c q.e i.g 4567 89"};
    for (int song = 1; song <= kSongs; ++song) {
      lines.push_back("; $SONG " + std::to_string(song));
      for (int line = 0; line < kLinesPerSong; ++line) lines.push_back(music[(song + line) % 4]);
      lines.push_back("; $SONG ENDS");
    }
    lines.push_back("; $SONGS END");
    lines.push_back("; $EOF");
    for (const auto& line : lines) out << line << "\r\n";
    lineCount = static_cast<std::int32_t>(lines.size());
  }
  ~Collection() { fs::remove(path); }
};

const Collection& collection() {
  static const Collection instance;
  return instance;
}

std::vector<std::int32_t> jumpTargets() {
  std::mt19937 random(42);
  std::uniform_int_distribution<std::int32_t> pick(1, collection().lineCount);
  std::vector<std::int32_t> targets(kJumps);
  for (auto& target : targets) target = pick(random);
  return targets;
}

void BM_LoadSequence(benchmark::State& state) {
  for (auto _ : state) {
    SongLibrary library;
    library.OpenLibrary(melotar::OpenCollectionFile(collection().path));
    library.ReadHeaders();
    library.IndexAndMeasureSongs();
    library.GotoLine(library.songStartLine(1));
    benchmark::DoNotOptimize(library.songLength(kSongs));
  }
}
BENCHMARK(BM_LoadSequence)->Unit(benchmark::kMillisecond);

// The same load as melotar does it, the three passes' work in one pass.
void BM_OnePassLoad(benchmark::State& state) {
  for (auto _ : state) {
    SongLibrary library;
    library.OpenLibrary(melotar::OpenCollectionFile(collection().path));
    library.LoadCollection();
    library.GotoLine(library.songStartLine(1));
    benchmark::DoNotOptimize(library.songLength(kSongs));
  }
}
BENCHMARK(BM_OnePassLoad)->Unit(benchmark::kMillisecond);

// Every line of every song read as the songs are timed: the end-marker
// look-ahead, then the line in pieces.
void BM_ReadSongsLineByLine(benchmark::State& state) {
  SongLibrary library;
  library.OpenLibrary(melotar::OpenCollectionFile(collection().path));
  library.LoadCollection();
  std::string piece;
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (std::int32_t song = 1; song <= library.songCount(); ++song) {
      library.GotoLine(library.songStartLine(song));
      while (!library.AtEnd() && !library.NextLineHolds(melotar::tun::kSongEndsMarker)) {
        for (bool ended = false; !ended;) {
          piece.clear();
          ended = library.ReadLinePiece(piece, 64 * 1024);
          bytes += piece.size();
        }
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_ReadSongsLineByLine)->Unit(benchmark::kMillisecond);

void BM_RandomGotoLineWithOffsets(benchmark::State& state) {
  const auto targets = jumpTargets();
  SongLibrary library;
  library.OpenLibrary(melotar::OpenCollectionFile(collection().path));
  library.ReadHeaders();
  library.IndexAndMeasureSongs();
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (std::int32_t target : targets) {
      library.GotoLine(target);
      bytes += library.ReadLine().size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_RandomGotoLineWithOffsets)->Unit(benchmark::kMillisecond);

// A freshly opened library knows no offsets, so its GotoLine reads forward
// from the first line: the cost of every jump without remembered offsets.
void BM_RandomGotoLineRereading(benchmark::State& state) {
  const auto targets = jumpTargets();
  for (auto _ : state) {
    std::size_t bytes = 0;
    SongLibrary library;
    for (std::int32_t target : targets) {
      library.OpenLibrary(melotar::OpenCollectionFile(collection().path));
      library.GotoLine(target);
      bytes += library.ReadLine().size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_RandomGotoLineRereading)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
