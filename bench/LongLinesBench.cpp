// Song lines of megabytes read and played in pieces, the sizes the unit
// tests leave out: `info` of an 8 MB line by jukebox's translator and by the
// game's, notedesk's translator rendering an 8 MB line, and a line of
// 100,000 blanks read in pieces of one byte.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "melotar/CollectionInfo.h"
#include "melotar/render/Render.h"
#include "music/SongData.h"
#include "platform/TextFile.h"

namespace {

namespace fs = std::filesystem;
using melotar::Translator;

constexpr std::size_t kLineBytes = 8 << 20;

// A collection whose song 1 is `line`, in the temporary folder while it lives.
class OneLineCollection {
 public:
  explicit OneLineCollection(const std::string& line)
      : path_(fs::temp_directory_path() / ("melotar-long-line-" + std::to_string(::getpid()) + ".tun")) {
    std::ofstream out(path_, std::ios::binary);
    out << "; Melotar File v1.0\r\n; $TITLE Long\r\n; $SONG 1\r\n" << line << "\r\nqc\r\n; $SONG ENDS\r\n";
  }
  ~OneLineCollection() {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  OneLineCollection(const OneLineCollection&) = delete;
  OneLineCollection& operator=(const OneLineCollection&) = delete;
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

// Music at both ends, characters that are no symbols between.
std::string LongMusicLine() {
  const std::string pattern = "c#d!e.3f+g-x1y.3+-+-ab#c!s..q3i";
  std::string music;
  while (music.size() < (96 << 10)) music += pattern;
  std::string line = music;
  line.append(kLineBytes - 2 * music.size(), 'z');
  return line + music;
}

void BM_InfoOfAnEightMegabyteLine(benchmark::State& state) {
  const OneLineCollection collection(LongMusicLine());
  const auto translator = static_cast<Translator>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(melotar::DescribeCollection(collection.path(), translator));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLineBytes));
}
BENCHMARK(BM_InfoOfAnEightMegabyteLine)
    ->ArgName("translator")
    ->Arg(static_cast<int>(Translator::Jukebox))
    ->Arg(static_cast<int>(Translator::Zzt))
    ->Unit(benchmark::kMillisecond);

void BM_NotedeskRenderOfAnEightMegabyteLine(benchmark::State& state) {
  const OneLineCollection collection(LongMusicLine());
  const fs::path output = fs::temp_directory_path() / ("melotar-long-line-" + std::to_string(::getpid()) + ".wav");
  melotar::RenderRequest request;
  request.collection = collection.path();
  request.translator = Translator::Notedesk;
  request.output = output;
  request.sampleRate = 8000;
  request.force = true;
  for (auto _ : state) benchmark::DoNotOptimize(melotar::RenderSongs(request));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLineBytes));
  std::error_code ignored;
  fs::remove(output, ignored);
}
BENCHMARK(BM_NotedeskRenderOfAnEightMegabyteLine)->Unit(benchmark::kMillisecond);

void BM_BlankLineInPieces(benchmark::State& state) {
  const OneLineCollection collection(std::string(100000, ' '));
  const auto pieceBytes = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    std::size_t handedOn = 0;
    melotar::FileBytes file(collection.path());
    melotar::notedesk::ForEachSongLineInPieces(
        file, 1, [&](std::string_view piece) { handedOn += piece.size(); }, [] {}, pieceBytes);
    benchmark::DoNotOptimize(handedOn);
  }
}
BENCHMARK(BM_BlankLineInPieces)->ArgName("pieceBytes")->Arg(1)->Arg(7)->Arg(64 << 10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
