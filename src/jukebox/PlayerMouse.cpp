#include "jukebox/PlayerMouse.h"

#include <charconv>
#include <vector>

#include "common/NumberText.h"
#include "jukebox/SongScreen.h"
#include "jukebox/Widgets.h"
#include "terminal/Keys.h"

namespace melotar {
namespace {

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
      if (k == kSeekButton && col >= left + width / 2) return ">";
      return std::string(kButtonKeys[k]);
    }
    left += width + kButtonGapCols;
  }
  return {};
}

}  // namespace

std::optional<std::int32_t> SongNumberAt(std::int32_t songCount, int row, int col) {
  // Drawn as the grid draws them: from the highest number at the bottom right
  // leftwards and upwards, each " k " covering what it overlaps.
  std::optional<std::int32_t> shown;
  int gridRow = kSongGridBottomRow;
  int gridCol = kSongGridRightCol;
  for (std::int32_t k = songCount; k >= 1 && gridRow >= row; --k) {
    if (gridRow == row) {
      const std::string text = numberText(k) + " ";
      if (col >= gridCol && col < gridCol + static_cast<int>(text.size())) {
        const char cell = text[static_cast<std::size_t>(col - gridCol)];
        shown = cell == ' ' ? std::nullopt : std::optional<std::int32_t>(k);
      }
    }
    gridCol -= kSongGridStepCols;
    if (gridCol < kSongGridLeftCol) {
      --gridRow;
      gridCol = kSongGridRightCol;
    }
  }
  return shown;
}

std::string PlayerClickKey(const PlayerState& state, const MouseClick& click) {
  if (click.button != MouseClick::Button::Left) return {};
  const std::int32_t songCount = state.library.songCount();
  if (const auto song = SongNumberAt(songCount, click.row, click.col)) return SongClickKey(*song);
  if (click.row == kButtonBarRow) return ButtonKeyAt(click.col);
  return {};
}

std::string SongClickKey(std::int32_t song) { return std::string(kSongClickPrefix) + std::to_string(song); }

std::optional<std::int32_t> SongOfClickKey(std::string_view key) {
  if (!key.starts_with(kSongClickPrefix)) return std::nullopt;
  const std::string_view digits = key.substr(kSongClickPrefix.size());
  std::int32_t song = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), song);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return song;
}

}  // namespace melotar
