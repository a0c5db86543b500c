#pragma once
// The TUN file of a world held in memory: byte for byte what tunemine writes
// for it, and, when asked, one song-title line per song after it, naming the
// song by the board and object of its first line as a jukebox user would.
// The players make the same file in memory to play a world straight away.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "music/Extractor.h"
#include "world/World.h"

namespace melotar::world {

// Worlds are read whole; anything larger is refused rather than held.
inline constexpr std::size_t kMaxWorldBytes = 64u << 20;

// A world past kMaxWorldBytes; the message names no file.
struct WorldTooLarge : std::runtime_error {
  WorldTooLarge();
};

// Reads the rest of a source into memory; throws WorldTooLarge when it holds
// more than kMaxWorldBytes.
std::string ReadWholeWorld(ByteSource& source);

struct WorldTun {
  std::string text;
  ExtractionResult result;
  // The boards of the world that could not be read.
  std::vector<WorldDamage> damage;
  std::string worldName;  // as the header holds it, code page 437
};

// Songs whose first line lies in no board read are named by the world's
// name (or, without one, by the collection title).
WorldTun MakeWorldTun(std::string_view worldBytes, const ExtractionSettings& settings, bool withTitles);

// The collection a player makes of a world: tunemine's rules at the default
// minimum line length, "#play" matched in any case, a title line per song,
// and the world's name (or `fileTitle` without one) as the collection title.
// `heartbeat` is called while the world's music is scanned (ScanMusic).
WorldTun MakePlayerCollection(std::string_view worldBytes, std::string_view fileTitle, const std::string& dateText,
                              const std::string& timeText, const std::function<void()>& heartbeat = {});

// The collection a player makes of every world in an archive, one after the
// other, by MakePlayerCollection's rules: the songs numbered on from world to
// world, each named "WORLD: Board: object" (WORLD the world's file name
// without its extension), under `title`.
class ArchiveCollection {
 public:
  ArchiveCollection(std::string_view title, std::string dateText, std::string timeText);
  // Adds the songs of one world, its path in the archive naming it.
  void addWorld(std::string_view member, std::string_view worldBytes, const std::function<void()>& heartbeat = {});
  // The whole TUN text.
  std::string text() const;
  // The songs of the worlds added so far (the last song's number).
  std::int64_t songCount() const { return songs_; }

 private:
  std::string title_;
  std::string dateText_;
  std::string timeText_;
  std::string body_;
  std::string titleLines_;
  std::int64_t songs_ = 0;
};

// "; $SONG TITLE n NAME" for songs 1 to `songs`, all named `name`: the titles
// of a world too large to read whole.
std::string FallbackTitleLines(std::int64_t songs, std::string_view name);

// The world's name from its header alone, or "" when the bytes are no world.
std::string WorldNameFromHeader(std::string_view headerBytes);

// One line on the damaged boards of a titled world ("" when none): the songs
// in them are named by the fallback.
std::string DamageNote(const WorldTun& tun);

}  // namespace melotar::world
