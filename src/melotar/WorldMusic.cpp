/*
 * Builds the TUN text of a world in memory and, on request, adds title lines for its songs.
 * MakeWorldTun first scans the bytes for music, then parses the same bytes as boards to find where
 * each kept line came from. A failed parse costs only the names, not the music.
 */
#include "melotar/WorldMusic.h"

#include <stdexcept>
#include <vector>

#include "world/Provenance.h"
#include "world/SongTitles.h"
#include "world/WorldReader.h"

namespace melotar::cli {

std::string ReadWholeWorld(ByteSource& source, const std::string& name) {
  std::string bytes;
  std::vector<char> block(256 * 1024);
  for (;;) {
    const std::size_t got = source.read(std::span<char>(block.data(), block.size()));
    if (got == 0) return bytes;
    // Tested before appending, so `bytes` stays within the limit; exactly 64 MB is still accepted.
    if (bytes.size() + got > kMaxWorldBytes)
      throw std::runtime_error(name + ": larger than " + std::to_string(kMaxWorldBytes >> 20) + " MB, not read");
    bytes.append(block.data(), got);
  }
}

WorldTun MakeWorldTun(std::string_view worldBytes, const ExtractionSettings& settings, bool withTitles) {
  world::ScannedMusic scanned = world::ScanMusic(worldBytes, settings);
  WorldTun tun;
  tun.result = scanned.result;
  // Only the text is moved out; scanned.lines is still needed below to place the songs.
  tun.text = std::move(scanned.tun);
  // Without titles the boards are not parsed, so `damage` stays empty and DamageNote returns
  // nothing.
  if (!withTitles) return tun;
  world::World world;
  try {
    world = world::ReadWorld(worldBytes);
  } catch (const world::NotAWorld&) {
    // Not a world after all: every song falls back to the collection title.
  }
  tun.damage = world.damage;
  const std::string fallback = world.name.empty() ? settings.title : world.name;
  tun.text += world::SongTitleLines(world::PlaceLines(world, scanned.lines), fallback);
  return tun;
}

std::string DamageNote(const WorldTun& tun) {
  if (tun.damage.empty()) return {};
  std::string note;
  for (const world::WorldDamage& damage : tun.damage) {
    // Two damaged boards read as "damaged at board 3, offset 900 (...); board 5, offset 1200
    // (...)".
    note += note.empty() ? "damaged at board " : "; board ";
    note += std::to_string(damage.board) + ", offset " + std::to_string(damage.offset) + " (" + damage.reason + ")";
  }
  return note + (tun.damage.size() == 1 ? "; songs there are named by the world"
                                        : "; songs in these boards are named by the world");
}

}  // namespace melotar::cli
