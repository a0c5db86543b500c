// The library's index: the header pass, the index pass and the length of
// each song, over lines read as ScanLine keeps them (each answered before
// the next is read, so a line that lies whole in the buffer is never copied).
#include <algorithm>
#include <limits>
#include <vector>

#include "music/SongLibrary.h"

namespace melotar {

namespace {

// "; $TITLE " is cut off the collection title line whatever its first
// characters are.
constexpr std::size_t kTitleCut = tun::kTitleLine.size();
// "; $SONG TITLE " + n + " " is cut off a song-title line: 15 + length of n.
constexpr std::size_t kSongTitleCutBase = tun::kSongTitleLine.size() + 1;
// Song numbers past the tables gathered before they are made unique again.
constexpr std::size_t kPastTablesBatch = 1024;

}  // namespace

void SongLibrary::ReadHeaders() {
  // An empty file has no first line; reading one would be input past the
  // end, where a collection without songs deserves its own clear message.
  if (AtEnd()) return;
  ScannedLine t({}, tun::kMostKeptTextBytes);
  scanLine(t);
  firstLine_ = std::string(t.head());
  t = ScannedLine(
      {tun::kTitleMarker, tun::kGenDateMarker, tun::kGenTimeMarker, tun::kSongTitleMarker, tun::kSongTitleNumberMarker},
      tun::kMostKeptTextBytes);
  while (!AtEnd()) {
    scanLine(t);
    if (t.holdsAny()) headerLine(t);
  }
}

void SongLibrary::headerLine(const ScannedLine& line) {
  if (line.holds(tun::kTitleMarker)) {
    collectionTitle_ = TildeToSpace(line.withoutFirst(kTitleCut));
    collectionTitleBytes_ = std::max<std::int64_t>(line.lengthBytes() - static_cast<std::int64_t>(kTitleCut), 0);
  } else if (line.holds(tun::kGenDateMarker)) {
    generationDate_ = TildeToSpace(line.wordAfter(tun::kGenDateMarker));
  } else if (line.holds(tun::kGenTimeMarker)) {
    generationTime_ = TildeToSpace(line.wordAfter(tun::kGenTimeMarker));
  } else if (line.holds(tun::kSongTitleMarker)) {
    std::string n = line.wordAfter(tun::kSongTitleNumberMarker);
    setSongTitle(NumericValue(n), TildeToSpace(line.withoutFirst(kSongTitleCutBase + n.size())));
  }
}

void SongLibrary::IndexSongs() {
  GotoLine(1);
  songsPastTables_.clear();
  uniqueSongsPastTables_ = 0;
  ScannedLine t({tun::kSongsMarker, tun::kSongsWordMarker, tun::kSongMarker}, tun::kMostKeptTextBytes);
  while (!AtEnd()) {
    scanLine(t);
    if (t.holdsAny() && indexLine(t) == kEndOfSongs) return;
  }
}

std::int32_t SongLibrary::indexLine(const ScannedLine& line) {
  if (line.holds(tun::kSongsMarker)) return line.wordAfter(tun::kSongsWordMarker) == tun::kEndWord ? kEndOfSongs : 0;
  if (!line.holds(tun::kSongMarker)) return 0;
  std::string w = line.wordAfter(tun::kSongMarker);
  if (w == tun::kEndsWord || w == tun::kTitleWord) return 0;
  std::int32_t song = NumericValue(w);
  if (song > kMaxSongs) noteSongPastTables(song);
  // Numbers outside the tables are not songs of this collection; a second
  // marker for a number would move a song that is already found.
  if (!IsSongNumber(song) || songStartLine_[static_cast<std::size_t>(song)] != 0) return 0;
  songCount_ = std::max(songCount_, song);
  songStartLine_[static_cast<std::size_t>(song)] = lineCounter_;
  return song;
}

void SongLibrary::LoadCollection() {
  GotoLine(1);
  setSongCount(0);
  songsPastTables_.clear();
  uniqueSongsPastTables_ = 0;
  if (AtEnd()) return;
  // The markers of all three passes; a song's length is known at the first
  // end marker from its start line on, or at the end of the file.
  ScannedLine t(
      {tun::kTitleMarker, tun::kGenDateMarker, tun::kGenTimeMarker, tun::kSongTitleMarker, tun::kSongTitleNumberMarker,
       tun::kSongsMarker, tun::kSongsWordMarker, tun::kSongMarker, tun::kSongEndsMarker},
      tun::kMostKeptTextBytes);
  std::vector<std::int32_t> unended;  // songs started whose end marker is still to come
  std::array<bool, kMaxSongs + 1> startedHere{};
  std::int32_t indexEndLine = 0;  // the line after "$SONGS END", once read
  scanLine(t);
  firstLine_ = std::string(t.head());
  for (bool first = true; first || !AtEnd(); first = false) {
    if (!first) scanLine(t);
    if (!t.holdsAny()) continue;
    if (!first) headerLine(t);
    // The line that ends a song is the line after its last; a start marker
    // on that same line starts the next song after it.
    if (t.holds(tun::kSongEndsMarker)) {
      for (const std::int32_t song : unended) {
        const auto index = static_cast<std::size_t>(song);
        songLength_[index] = lineCounter_ - 1 - songStartLine_[index];
      }
      unended.clear();
    }
    if (indexEndLine > 0) continue;
    const std::int32_t started = indexLine(t);
    if (started == kEndOfSongs) indexEndLine = lineCounter_;
    if (started > 0) {
      unended.push_back(started);
      startedHere[static_cast<std::size_t>(started)] = true;
    }
  }
  for (const std::int32_t song : unended) {
    const auto index = static_cast<std::size_t>(song);
    songLength_[index] = lineCounter_ - songStartLine_[index];
  }
  // Where the measuring passes leave the file: after the highest song's end,
  // else after the index's.
  const std::int32_t fileEndLine = lineCounter_;
  std::int32_t endLine = indexEndLine > 0 ? indexEndLine : fileEndLine;
  for (std::int32_t song = 1; song <= songCount_; ++song) {
    const auto index = static_cast<std::size_t>(song);
    if (songStartLine_[index] == 0) {
      songLength_[index] = 0;
      continue;
    }
    if (!startedHere[index]) {
      // A start line kept from a collection opened before is measured as the
      // measuring pass measures it.
      GotoLine(songStartLine_[index]);
      songLength_[index] = CountSongLines();
      endLine = lineCounter_;
      continue;
    }
    endLine = std::min(songStartLine_[index] + songLength_[index] + 1, fileEndLine);
  }
  GotoLine(endLine);
}

void SongLibrary::noteSongPastTables(std::int32_t song) {
  songsPastTables_.push_back(song);
  if (songsPastTables_.size() >= 2 * uniqueSongsPastTables_ + kPastTablesBatch) makeSongsPastTablesUnique();
}

void SongLibrary::makeSongsPastTablesUnique() {
  std::sort(songsPastTables_.begin(), songsPastTables_.end());
  songsPastTables_.erase(std::unique(songsPastTables_.begin(), songsPastTables_.end()), songsPastTables_.end());
  uniqueSongsPastTables_ = songsPastTables_.size();
}

std::int64_t SongLibrary::CountSongsHeld() {
  makeSongsPastTablesUnique();
  const auto inTables =
      std::count_if(songStartLine_.begin() + 1, songStartLine_.end(), [](std::int32_t start) { return start > 0; });
  return static_cast<std::int64_t>(inTables) + static_cast<std::int64_t>(songsPastTables_.size());
}

std::int32_t SongLibrary::CountSongLines() {
  std::int32_t count = 0;
  ScannedLine t({tun::kSongEndsMarker}, 0);
  while (!AtEnd()) {
    scanLine(t);
    if (t.holds(tun::kSongEndsMarker)) break;
    ++count;
  }
  return count;
}

void SongLibrary::IndexAndMeasureSongs() {
  setSongCount(0);
  IndexSongs();
  for (std::int32_t song = 1; song <= songCount_; ++song) {
    const std::int32_t start = songStartLine(song);
    std::int32_t length = 0;  // a number without a start marker is an empty song
    if (start > 0) {
      GotoLine(start);
      length = CountSongLines();
    }
    songLength_[static_cast<std::size_t>(song)] = length;
  }
}

std::string SongLibrary::WordAfter(std::string_view line, std::string_view marker) {
  std::size_t found = line.find(marker);
  if (found == std::string_view::npos) return {};
  std::string_view rest = line.substr(found + marker.size());
  std::size_t first = rest.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  rest.remove_prefix(first);
  std::size_t blank = rest.find(' ');
  return std::string(rest.substr(0, blank));
}

std::string SongLibrary::TildeToSpace(std::string_view text) {
  std::string result(text);
  std::replace(result.begin(), result.end(), '~', ' ');
  return result;
}

std::int32_t SongLibrary::NumericValue(std::string_view text) {
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = std::min<std::int64_t>(value * 10 + (c - '0'), std::numeric_limits<std::int32_t>::max());
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace melotar
