/*
 * Keeps a random order of the song numbers in the state and steps through it one song at a time.
 * The stored place points at the song handed out last, so NextShuffledSong moves it before
 * reading. When the order runs out, or its length no longer matches the collection, NewOrder
 * builds another.
 */
#include "jukebox/Shuffle.h"

#include <algorithm>
#include <numeric>

namespace melotar {
namespace {

constexpr int kLabelRow = 4;
constexpr int kLabelColumn = 48;

// A new order of every song; `first`, when given, is put first.
void NewOrder(JukeboxState& state, std::int32_t first, std::int32_t notFirst) {
  const std::int32_t count = state.library.songCount();
  state.shuffleOrder.resize(static_cast<std::size_t>(std::max(count, 0)));
  std::iota(state.shuffleOrder.begin(), state.shuffleOrder.end(), 1);
  std::shuffle(state.shuffleOrder.begin(), state.shuffleOrder.end(), state.random);
  // Swapping keeps each song in the order exactly once; a number outside the collection is not
  // found and changes nothing.
  const auto put = [&state](std::int32_t song, std::size_t at) {
    const auto it = std::find(state.shuffleOrder.begin(), state.shuffleOrder.end(), song);
    if (it != state.shuffleOrder.end() && state.shuffleOrder.size() > at)
      std::iter_swap(it, state.shuffleOrder.begin() + static_cast<std::ptrdiff_t>(at));
  };
  if (first > 0) put(first, 0);
  if (notFirst > 0 && state.shuffleOrder.size() > 1 && state.shuffleOrder.front() == notFirst) put(notFirst, 1);
  state.shufflePlace = 0;
}

void DrawLabel(TextScreen& screen, bool on) {
  screen.locate(kLabelRow, kLabelColumn);
  if (!on) {
    screen.setColor(0, 7);
    screen.print(std::string(10, ' '));
    return;
  }
  screen.setColor(8, 7);
  screen.print("s");
  screen.setColor(15, 7);
  screen.print("H");
  screen.setColor(8, 7);
  screen.print("uffle On");
}

}  // namespace

void ToggleShuffle(JukeboxState& state, TextScreen& screen) {
  state.shuffle = !state.shuffle;
  // The current song goes to place 0: with three songs and song 2 current, the order may be 2, 3,
  // 1, and song 3 follows.
  if (state.shuffle) NewOrder(state, state.currentSong, 0);
  DrawLabel(screen, state.shuffle);
}

std::int32_t NextShuffledSong(JukeboxState& state) {
  if (state.shuffleOrder.size() != static_cast<std::size_t>(std::max(state.library.songCount(), 0))) {
    NewOrder(state, state.currentSong, 0);
  }
  if (state.shuffleOrder.empty()) return 1;
  ++state.shufflePlace;
  // With a single song the place passes the end on each call, and song 1 comes again.
  if (state.shufflePlace >= state.shuffleOrder.size()) NewOrder(state, 0, state.currentSong);
  return state.shuffleOrder[state.shufflePlace];
}

}  // namespace melotar
