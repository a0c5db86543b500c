#pragma once
// The TUN file of a world held in memory: byte for byte what tunemine writes
// for it, and, when asked, one song-title line per song after it, naming the
// song by the board and object of its first line as a jukebox user would.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "music/Extractor.h"
#include "world/World.h"

namespace melotar::cli {

// Worlds are read whole; anything larger is refused rather than held.
inline constexpr std::size_t kMaxWorldBytes = 64u << 20;

// Reads the rest of a source into memory; throws std::runtime_error naming
// `name` when it holds more than kMaxWorldBytes.
std::string ReadWholeWorld(ByteSource& source, const std::string& name);

struct WorldTun {
  std::string text;
  ExtractionResult result;
  // The boards of the world that could not be read.
  std::vector<world::WorldDamage> damage;
};

// Songs whose first line lies in no board read are named by the world's
// name (or, without one, by the collection title).
WorldTun MakeWorldTun(std::string_view worldBytes, const ExtractionSettings& settings, bool withTitles);

// One line on the damaged boards of a titled world ("" when none): the songs
// in them are named by the fallback.
std::string DamageNote(const WorldTun& tun);

}  // namespace melotar::cli
