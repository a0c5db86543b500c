#include "jukebox/SongTimes.h"

#include "common/RunTimeError.h"
#include "music/JukeboxSongWalk.h"

namespace melotar {
namespace {

// A collection timed at load: the few seconds a file of this many lines takes.
constexpr std::int64_t kMostLinesTimed = 1'000'000;

}  // namespace

void TimeSongs(JukeboxState& state) {
  state.songLineEndTicks.clear();
  const std::int32_t count = state.library.songCount();
  std::int64_t lines = 0;
  for (std::int32_t song = 1; song <= count; ++song) lines += state.library.songLength(song);
  if (lines > kMostLinesTimed) return;
  const TranslatorState notation = state;
  const std::int32_t current = state.currentSong;
  try {
    state.songLineEndTicks.resize(static_cast<std::size_t>(count) + 1);
    for (std::int32_t song = 1; song <= count; ++song) {
      state.songLineEndTicks[static_cast<std::size_t>(song)] = JukeboxLineEndTicks(state, song);
    }
  } catch (const RunTimeError&) {
    state.songLineEndTicks.clear();  // the file changed since it was read: no times
  }
  static_cast<TranslatorState&>(state) = notation;
  state.currentSong = current;
}

const std::vector<std::int64_t>& SongLineEndTicks(const JukeboxState& state, std::int32_t song) {
  static const std::vector<std::int64_t> kNone;
  if (song < 1 || static_cast<std::size_t>(song) >= state.songLineEndTicks.size()) return kNone;
  return state.songLineEndTicks[static_cast<std::size_t>(song)];
}

}  // namespace melotar
