// Arbitrary world bytes and minimum lengths: the extractor's output always
// reads back through the player's song library with the song count and the
// music lines it reported.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "music/Extractor.h"
#include "music/SongLibrary.h"
#include "platform/TextFile.h"

using namespace melotar;

namespace {

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t read(std::span<char> into) override {
    std::size_t n = std::min(into.size(), bytes_.size() - pos_);
    std::memcpy(into.data(), bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  std::size_t readAt(std::uint64_t offset, std::span<char> into) override {
    if (offset >= bytes_.size()) return 0;
    std::size_t n = std::min<std::size_t>(into.size(), bytes_.size() - offset);
    std::memcpy(into.data(), bytes_.data() + offset, n);
    return n;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

class StringSink : public TextSink {
 public:
  void write(std::string_view text) override { out.append(text); }
  std::string out;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static fuzz::ScratchFile file("extract.tun");
  ExtractionSettings settings;
  settings.title = "Fuzz";
  settings.dateText = "01-31-1999";
  settings.timeText = "13:45:00";
  settings.minimumLineLength = data[0] % 24;
  ExtractorLimits limits;
  limits.blockBytes = 1 + data[1] % 64;  // tiny blocks cross every boundary
  limits.prefixCapBytes = 1 + data[1] % 16;
  std::string_view world(reinterpret_cast<const char*>(data) + 2, size - 2);

  MemorySource source(world);
  StringSink sink;
  ExtractionResult result = ExtractMusic(source, sink, settings, nullptr, limits);
  fuzz::check(result.bytesRead == world.size(), "every byte is read");

  // Independent count of the kept lines.
  std::int64_t kept = 0;
  std::size_t start = 0;
  const std::size_t minimum = static_cast<std::size_t>(settings.minimumLineLength) + 6;
  while (start <= world.size()) {
    std::size_t end = world.find_first_of("\r\n", start);
    std::string_view line = world.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.substr(0, 5) == "#play" && line.size() >= minimum) ++kept;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  fuzz::check(result.musicLines == kept, "music lines counted independently");

  // Music lines hold neither CR nor LF. ZZT's notation has no "$", so the
  // reader's markers never stand in a music line; a world that puts one there
  // makes a file the reader takes differently, by design.
  if (world.find('$') != std::string_view::npos) return 0;
  SongLibrary library;
  library.OpenLibrary(
      OpenCollectionFile(file.write(reinterpret_cast<const std::uint8_t*>(sink.out.data()), sink.out.size())));
  library.ReadHeaders();
  fuzz::check(library.collectionTitle() == "Fuzz", "title reads back");
  library.GotoLine(1);
  if (result.songsFound > 0) {
    library.IndexAndMeasureSongs();
    fuzz::check(library.songCount() == std::min<std::int64_t>(result.songsFound, SongLibrary::kMaxSongs) ||
                    result.songsFound > SongLibrary::kMaxSongs,
                "song count reads back");
    std::int64_t lines = 0;
    for (int s = 1; s <= library.songCount(); ++s) lines += library.songLength(s);
    if (result.songsFound <= SongLibrary::kMaxSongs) fuzz::check(lines == result.musicLines, "music lines read back");
  }
  return 0;
}
