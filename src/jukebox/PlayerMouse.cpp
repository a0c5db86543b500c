/*
 * Turns mouse clicks into key strings, so that they can be handled like key presses.
 * PlayerClickKey tries the song grid first and the button bar second; a hit on a song number
 * becomes a prefixed key, which SongOfClickKey turns back into the number. Both hit tests work out
 * the layout anew instead of storing positions, so they have to agree with what was drawn.
 */
#include "jukebox/PlayerMouse.h"

#include <charconv>
#include <vector>

#include "common/NumberText.h"
#include "jukebox/SongGrid.h"
#include "jukebox/Widgets.h"
#include "terminal/Keys.h"

namespace melotar {
namespace {

// The explicit length is needed because the text starts with a zero byte, at which a plain C
// string would end.
constexpr std::string_view kSongClickPrefix{"\0\xFF", 2};
constexpr int kButtonBarRow = 8;
constexpr int kButtonGapCols = 2;

// The keys of the button bar's labels, in their order.
const std::string_view kButtonKeys[kButtonCount] = {"P", "S", "A", "L", keys::kLeft, keys::kRight, "<"};
constexpr int kSeekButton = kButtonCount - 1;

std::string ButtonKeyAt(int col) {
  int left = kTextColumn;
  const ButtonLabels labels = PlayerButtonLabels();
  for (int k = 0; k < kButtonCount; ++k) {
    const int width = static_cast<int>(labels[static_cast<std::size_t>(k)].size());
    if (col >= left && col < left + width) {
      // The last label carries two keys: with a width of 8, its first 4 columns give "<" and the
      // other 4 give ">".
      if (k == kSeekButton && col >= left + width / 2) return ">";
      return std::string(kButtonKeys[k]);
    }
    left += width + kButtonGapCols;
  }
  return {};
}

}  // namespace

std::optional<std::int32_t> SongNumberAt(std::int32_t songCount, std::int32_t currentSong, int row, int col) {
  // As the grid draws them: each " k " covering what it overlaps.
  std::optional<std::int32_t> shown;
  for (const GridNumber& number : SongGridLayout(songCount, currentSong).numbers) {
    if (number.row != row) continue;
    const std::string text = numberText(number.song) + " ";
    if (col >= number.col && col < number.col + static_cast<int>(text.size())) {
      // There is no early exit: the numbers come in drawing order, so the last one covering the
      // cell decides, and its blank clears an earlier hit.
      shown = text[static_cast<std::size_t>(col - number.col)] == ' ' ? std::nullopt
                                                                      : std::optional<std::int32_t>(number.song);
    }
  }
  return shown;
}

std::string PlayerClickKey(const JukeboxState& state, const MouseClick& click) {
  if (click.button != MouseClick::Button::Left) return {};
  const std::int32_t songCount = state.library.songCount();
  if (const auto song = SongNumberAt(songCount, state.currentSong, click.row, click.col)) return SongClickKey(*song);
  if (click.row == kButtonBarRow) return ButtonKeyAt(click.col);
  return {};
}

std::string SongClickKey(std::int32_t song) { return std::string(kSongClickPrefix) + std::to_string(song); }

std::optional<std::int32_t> SongOfClickKey(std::string_view key) {
  if (!key.starts_with(kSongClickPrefix)) return std::nullopt;
  const std::string_view digits = key.substr(kSongClickPrefix.size());
  std::int32_t song = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), song);
  // Rejects empty digits, a value too large for 32 bits and trailing characters, as in "12x".
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return song;
}

}  // namespace melotar
