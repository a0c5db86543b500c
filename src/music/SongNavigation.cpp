#include "music/SongNavigation.h"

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

}  // namespace melotar
