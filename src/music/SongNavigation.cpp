#include "music/SongNavigation.h"

#include <string>

#include "common/TunMarkers.h"

namespace melotar {

void GoToSongStart(CollectionPlayState& state, std::int32_t song) {
  const std::int32_t start = state.library.songStartLine(song);
  if (start > 0) state.library.GotoLine(start);
}

std::string ReadMusicLine(CollectionPlayState& state) {
  if (state.library.songStartLine(state.currentSong) <= 0 || state.library.AtEnd()) {
    return std::string(tun::kSongEndsLine);
  }
  return state.library.ReadLine();
}

namespace {

// Bytes of a line's start kept for showing it: the music row and the rows it
// wraps over.
constexpr std::size_t kShownLineBytes = 80 * 25;

// Reads on to the end of a line begun in pieces.
void skipRestOfLine(SongLibrary& library) {
  std::string scratch;
  while (library.InLine() && !library.ReadLinePiece(scratch, kMusicLineWindowBytes)) scratch.clear();
}

}  // namespace

std::string ReadMusicLine(CollectionPlayState& state, MusicLinePlace& place) {
  SongLibrary& library = state.library;
  skipRestOfLine(library);
  place = MusicLinePlace{};
  if (library.songStartLine(state.currentSong) <= 0 || library.AtEnd()) return std::string(tun::kSongEndsLine);
  place.lineNumber = library.lineCounter();
  std::string held;
  place.toTheEnd = library.ReadLinePiece(held, kMusicLineWindowBytes);
  if (place.toTheEnd) return held;
  // A long line: its end marker may stand past the window.
  if (held.find(tun::kSongEndsMarker) == std::string::npos) {
    const std::string tail = held.substr(held.size() - (tun::kSongEndsMarker.size() - 1));
    if (library.RestOfLineHolds(tail, tun::kSongEndsMarker)) {
      skipRestOfLine(library);
      place = MusicLinePlace{};
      return std::string(tun::kSongEndsLine);
    }
  }
  place.start = held.substr(0, kShownLineBytes);
  return held;
}

void FollowMusicLine(CollectionPlayState& state, std::string& held, MusicLinePlace& place, std::int32_t& position) {
  if (place.toTheEnd || position < 2 || static_cast<std::size_t>(position) + 1 < held.size()) return;
  // The byte before the position stays, so the position never comes back to
  // 1, which only the start of the line has.
  const auto dropped = static_cast<std::size_t>(position - 2);
  held.erase(0, dropped);
  place.offset += static_cast<std::int64_t>(dropped);
  position = 2;
  place.toTheEnd = state.library.ReadLinePiece(held, kMusicLineWindowBytes - held.size());
}

void RewindMusicLine(CollectionPlayState& state, std::string& held, MusicLinePlace& place) {
  if (place.offset == 0) return;
  state.library.GotoLine(place.lineNumber);
  held.clear();
  place.offset = 0;
  place.toTheEnd = state.library.ReadLinePiece(held, kMusicLineWindowBytes);
}

}  // namespace melotar
