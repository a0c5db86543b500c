/*
 * Walks one song's lines in the library and times them, with one timer carried through the whole
 * song so that its ticks add up.
 */
#include "music/JukeboxSongWalk.h"

#include "common/TunMarkers.h"

namespace melotar {

void ForEachJukeboxSongLineInPieces(CollectionPlayState& state, std::int32_t song,
                                    const std::function<void(SongLibrary&)>& readLine) {
  state.currentSong = song;
  // A song without a start line is left unread, though it has become the current song.
  if (state.library.songStartLine(song) <= 0) return;
  GoToSongStart(state, song);
  // The song ends at its end marker or with the file, as ReadMusicLine has it.
  while (!state.library.AtEnd() && !state.library.NextLineHolds(tun::kSongEndsMarker)) readLine(state.library);
}

void TimeLineAsJukebox(TranslatorState& state, JukeboxTimer& timer, SongLibrary& library) {
  timer.startLine(state);
  ForEachSymbolInPieces(library, [&](std::string_view line, std::int32_t first, std::int32_t last) {
    return timer.playSymbols(state, line, first, last);
  });
}

std::vector<std::int64_t> JukeboxLineEndTicks(CollectionPlayState& state, std::int32_t song) {
  // Starting a line resets the settings but not the sum: lines of 40 and 30 ticks end at 40 and
  // 70.
  JukeboxTimer timer;
  std::vector<std::int64_t> ends;
  ForEachJukeboxSongLineInPieces(state, song, [&](SongLibrary& library) {
    TimeLineAsJukebox(state, timer, library);
    ends.push_back(timer.soundEndTick());
  });
  return ends;
}

}  // namespace melotar
