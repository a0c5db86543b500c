/*
 * Makes TUN text out of world bytes. The bytes are parsed for names and scanned for music
 * separately, so bytes that parse as no world can still give songs, named by a fallback. One
 * world's text is the scan's own output with title lines appended, whereas an archive's is rebuilt
 * line by line because its songs are renumbered across worlds.
 */
#include "world/WorldMusic.h"

#include <filesystem>
#include <vector>

#include "common/Cp437.h"
#include "common/TitleFit.h"
#include "common/TunMarkers.h"
#include "world/Provenance.h"
#include "world/SongTitles.h"
#include "world/WorldReader.h"

namespace melotar::world {

namespace {

World ReadWorldOrNothing(std::string_view bytes) {
  try {
    return ReadWorld(bytes);
  } catch (const NotAWorld&) {
    // Not a world after all: every song falls back to the collection title.
    return {};
  }
}

// `world` must be empty or read from these same `worldBytes`, since kept lines are matched to its
// boards by file offset.
WorldTun MakeTun(const World& world, std::string_view worldBytes, const ExtractionSettings& settings, bool withTitles,
                 const std::function<void()>& heartbeat = {}) {
  // Only the first line of each song is placed: its title needs no more.
  ScannedMusic scanned = ScanMusic(worldBytes, settings, ScanKeeps::FirstLineOfEachSong, heartbeat);
  WorldTun tun;
  tun.result = scanned.result;
  tun.text = std::move(scanned.tun);
  tun.worldName = world.name;
  if (!withTitles) return tun;
  tun.damage = world.damage;
  const std::string fallback = world.name.empty() ? settings.title : world.name;
  tun.text += SongTitleLines(PlaceLines(world, std::move(scanned.lines)), fallback);
  return tun;
}

}  // namespace

WorldTooLarge::WorldTooLarge()
    : std::runtime_error("larger than " + std::to_string(kMaxWorldBytes >> 20) + " MB, not read") {}

// Reads until the source gives 0 bytes. The size is checked before each append, so a world of
// exactly kMaxWorldBytes passes and one byte more throws.
std::string ReadWholeWorld(ByteSource& source) {
  std::string bytes;
  std::vector<char> block(256 * 1024);
  for (;;) {
    const std::size_t got = source.read(std::span<char>(block.data(), block.size()));
    if (got == 0) return bytes;
    if (bytes.size() + got > kMaxWorldBytes) throw WorldTooLarge();
    bytes.append(block.data(), got);
  }
}

WorldTun MakeWorldTun(std::string_view worldBytes, const ExtractionSettings& settings, bool withTitles) {
  // Without titles the world is not parsed, so `worldName` and `damage` stay empty in the result.
  const World world = withTitles ? ReadWorldOrNothing(worldBytes) : World{};
  return MakeTun(world, worldBytes, settings, withTitles);
}

WorldTun MakePlayerCollection(std::string_view worldBytes, std::string_view fileTitle, const std::string& dateText,
                              const std::string& timeText, const std::function<void()>& heartbeat) {
  const World world = ReadWorldOrNothing(worldBytes);
  ExtractionSettings settings;
  // A file name stands in the collection's CP437 text as the screen shows names.
  settings.title = TitleText(world.name.empty() ? fileNameForScreen(fileTitle) : world.name);
  settings.dateText = dateText;
  settings.timeText = timeText;
  settings.minimumLineLength = kDefaultMinimumLineLength;
  settings.songLineProximity = kSongLineProximity;
  settings.playInAnyCase = true;
  return MakeTun(world, worldBytes, settings, true, heartbeat);
}

namespace {

void AppendLine(std::string& text, std::string_view line) {
  text += line;
  text += tun::kLineEnd;
}

}  // namespace

ArchiveCollection::ArchiveCollection(std::string_view title, std::string dateText, std::string timeText)
    : title_(TitleText(title)), dateText_(std::move(dateText)), timeText_(std::move(timeText)) {}

void ArchiveCollection::addWorld(std::string_view member, std::string_view worldBytes,
                                 const std::function<void()>& heartbeat) {
  const World world = ReadWorldOrNothing(worldBytes);
  // A member's name stands in the collection's CP437 text as the screen
  // shows names: a UTF-8 name in the glyphs of its characters.
  const std::string worldTitle = fileNameForScreen(std::filesystem::path(member).stem().string());
  ExtractionSettings settings;
  settings.title = worldTitle;
  settings.playInAnyCase = true;
  // Every line is kept because the body is rebuilt from them; the scan's own text, numbered for
  // this world alone, is not used.
  ScannedMusic scanned = ScanMusic(worldBytes, settings, ScanKeeps::EveryLine, heartbeat);
  const std::string fallback = world.name.empty() ? worldTitle : world.name;
  // Songs count from 1 in each world, so 0 makes the first line open a song. After a world of 3
  // songs, the next world's song 1 becomes song 4.
  std::int64_t songOfWorld = 0;
  for (const PlacedLine& line : PlaceLines(world, std::move(scanned.lines))) {
    if (line.line.song != songOfWorld) {
      // The end line goes in ahead of the next start, so none precedes the first song, and the
      // last song is followed by the closing lines in text().
      if (songs_ > 0) AppendLine(body_, tun::kSongEndsLine);
      songOfWorld = line.line.song;
      ++songs_;
      AppendLine(body_, tun::SongStartLine(songs_));
      // SongName already cuts to the limit, but the world's title in front can push the name past
      // it again, hence the second fit.
      const std::string name = FitSongTitle(TitleText(worldTitle + ": " + SongName(line.source, fallback)),
                                            tun::kMaxSongNameLength, /*cutMark=*/0);
      titleLines_ += tun::SongTitleLine(songs_, name);
    }
    AppendLine(body_, line.line.music);
  }
}

// Title lines come after the closing lines, which is why they are gathered apart from the body. No
// member changes here, so more worlds can be added afterwards.
std::string ArchiveCollection::text() const {
  std::string text;
  for (const std::string& line : tun::HeaderLines(title_, dateText_, timeText_)) AppendLine(text, line);
  text += body_;
  for (const std::string_view line : tun::kClosingLines) AppendLine(text, line);
  return text + titleLines_;
}

std::string FallbackTitleLines(std::int64_t songs, std::string_view name) {
  const std::string shown = SongName(std::nullopt, name);
  std::string lines;
  for (std::int64_t song = 1; song <= songs; ++song) {
    lines += tun::SongTitleLine(song, shown);
  }
  return lines;
}

std::string WorldNameFromHeader(std::string_view headerBytes) {
  try {
    return ReadWorld(headerBytes).name;
  } catch (const NotAWorld&) {
    return {};
  }
}

// Damage at boards 2 and 5 reads "damaged at board 2, offset 700 (why); board 5, offset 900 (why);
// songs in these boards are named by the world".
std::string DamageNote(const WorldTun& tun) {
  if (tun.damage.empty()) return {};
  std::string note;
  for (const WorldDamage& damage : tun.damage) {
    note += note.empty() ? "damaged at board " : "; board ";
    note += std::to_string(damage.board) + ", offset " + std::to_string(damage.offset) + " (" + damage.reason + ")";
  }
  return note + (tun.damage.size() == 1 ? "; songs there are named by the world"
                                        : "; songs in these boards are named by the world");
}

}  // namespace melotar::world
