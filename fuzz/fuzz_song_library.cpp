// Arbitrary bytes as a collection file: the header and index passes, the line
// counts and random jumps must give defined results, and every jump must read
// the same line as splitting the bytes independently.
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "common/RunTimeError.h"
#include "music/SongLibrary.h"
#include "platform/TextFile.h"

using namespace melotar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchFile file("library");
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto lines = fuzz::splitLines(bytes);

  SongLibrary library;
  library.OpenLibrary(OpenCollectionFile(file.write(data, size)));
  try {
    library.ReadHeaders();
  } catch (const RunTimeError& e) {
    // Only an empty file has no first line to read.
    fuzz::check(e.number() == err::kInputPastEndOfFile && size == 0, "header pass fails only on an empty file");
    return 0;
  }
  library.GotoLine(1);
  try {
    library.IndexAndMeasureSongs();
  } catch (const RunTimeError& e) {
    // A song number that never got a start marker (numbers out of order or
    // repeated) has start line 0, which cannot be reached: input past end.
    bool someSongUnstarted = false;
    for (int song = 1; song <= library.songCount() && song <= SongLibrary::kMaxSongs; ++song)
      someSongUnstarted = someSongUnstarted || library.songStartLine(song) == 0;
    fuzz::check(e.number() == err::kInputPastEndOfFile && someSongUnstarted,
                "measuring fails only for a song without a start line");
  }
  fuzz::check(library.songCount() >= 0, "song count not negative");

  // The one-pass load gives what the passes give, through a buffer as small
  // as the input's first byte asks, so its edges fall anywhere.
  SongLibrary onePass(SongLibrary::kMaxLines, size > 0 ? 1 + data[0] % 32 : 1);
  onePass.OpenLibrary(OpenCollectionFile(file.path()));
  onePass.LoadCollection();
  fuzz::check(onePass.firstLine() == library.firstLine() && onePass.collectionTitle() == library.collectionTitle() &&
                  onePass.generationDate() == library.generationDate() &&
                  onePass.generationTime() == library.generationTime(),
              "one-pass load reads the headers the header pass reads");
  fuzz::check(onePass.songCount() == library.songCount() && onePass.CountSongsHeld() == library.CountSongsHeld(),
              "one-pass load counts the songs the index pass counts");
  fuzz::check(onePass.lineCounter() == library.lineCounter(), "one-pass load ends where the measuring pass ends");
  for (int song = 1; song <= SongLibrary::kMaxSongs; ++song) {
    fuzz::check(onePass.songStartLine(song) == library.songStartLine(song) &&
                    onePass.songLength(song) == library.songLength(song) &&
                    onePass.songTitle(song) == library.songTitle(song),
                "one-pass load gives every song the passes give");
  }
  for (int song = 1; song <= SongLibrary::kMaxSongs; ++song) {
    std::int32_t start = library.songStartLine(song);
    if (start == 0) continue;
    fuzz::check(start >= 2 && start <= static_cast<std::int32_t>(lines.size()) + 1, "start line inside the file");
    fuzz::check(library.songLength(song) >= 0 &&
                    start + library.songLength(song) <= static_cast<std::int32_t>(lines.size()) + 1,
                "song body inside the file");
  }

  // Jumps to lines picked from the input itself, forwards and backwards.
  for (std::size_t i = 0; i + 1 < size && i < 64; i += 2) {
    std::int32_t target = 1 + (data[i] | (data[i + 1] << 8)) % static_cast<std::int32_t>(lines.size() + 2);
    try {
      library.GotoLine(target);
      fuzz::check(library.lineCounter() == target, "line counter names the jump target");
      if (target <= static_cast<std::int32_t>(lines.size())) {
        fuzz::check(library.ReadLine() == lines[target - 1], "jump reads the same line as a fresh split");
        fuzz::check(library.lineCounter() == target + 1, "reading raises the line counter");
      } else {
        fuzz::check(library.AtEnd(), "past the last line is the end");
      }
    } catch (const RunTimeError& e) {
      fuzz::check(e.number() == err::kInputPastEndOfFile, "only reading past the end fails");
      fuzz::check(target > static_cast<std::int32_t>(lines.size()) + 1, "a jump inside the file never fails");
    }
  }
  return 0;
}
