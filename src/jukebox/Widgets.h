#pragma once
// The player's five drawing routines on the 80x25 text screen. Each leaves
// the colours in force that the callers rely on (stated per routine).
#include <array>
#include <string>
#include <string_view>

#include "terminal/TextScreen.h"

namespace melotar {

// Text row r of the main box is screen row r + kTextRowOffset, from column
// kTextColumn.
inline constexpr int kTextRowOffset = 3;
inline constexpr int kTextColumn = 7;
inline constexpr int kButtonCount = 7;
// Cells of a text row inside the main box: columns 7 to 59, up to the box's
// right edge (the meter panel starts at column 61).
inline constexpr std::size_t kBoxTextWidth = 53;
// The mark in the last cell of a text that was cut to fit.
inline constexpr char kCutMark = '~';

using ButtonLabels = std::array<std::string, kButtonCount>;

// The labels of the player's button bar (CP437 17 and 16 are the arrows).
inline ButtonLabels PlayerButtonLabels() {
  return {"Play", "Stop", "pAuse", "Load", "\x11 Back", "Next \x10", "< Seek >"};
}

// A filled panel over columns left..right-1, rows top..bottom, with a title
// bar (white on blue) on the top row when the title is not empty. Leaves
// colours 0 on `colour` when there was a title, else `colour` on 0.
void DrawBox(TextScreen& screen, int top, int left, int bottom, int right, int colour, std::string_view title);

// The text at screen row r + 3, column 7, black on grey (left in force). The
// rest of the row is not cleared.
void ShowTextRow(TextScreen& screen, int textRow, std::string_view text);

// `text` in at most `width` cells: a longer one keeps its first width - 1
// characters and ends in the cut mark.
std::string CutToWidth(std::string_view text, std::size_t width);

// before + name + after in at most `width` cells: when the whole is longer,
// the name is cut (ending in the cut mark) so that what surrounds it, a size
// or a question, stays whole.
std::string FitName(std::string_view before, std::string_view name, std::string_view after,
                    std::size_t width = kBoxTextWidth);

// ShowTextRow for a text that may hold a name: cut inside the main box, and
// the rest of the row blanked up to the box's right edge, so nothing of a
// longer text before stays and nothing reaches the meter panel.
void ShowBoxTextRow(TextScreen& screen, int textRow, std::string_view text);

// 51 horizontal line characters in dark grey on grey at text row r; leaves
// 0 on 7.
void DrawRule(TextScreen& screen, int textRow);

// The seven labels at row 8, column 7, each followed by two blanks: the
// active one (1..7) white, the others dark grey, background unchanged.
void DrawButtonBar(TextScreen& screen, const ButtonLabels& labels, int activeButton);

// "R" in white then "epeat One" (mode not 0) or "epeat All" in dark grey at
// row 5, column 48; background unchanged.
void DrawRepeatLabel(TextScreen& screen, int repeatMode);

// The level + and - set, shown on the meter panel's bottom row (row 22,
// columns 61 to 78, black on grey), which holds nothing else.
void ShowVolume(TextScreen& screen, int percent);
// That row blank again, as the panel was drawn.
void HideVolume(TextScreen& screen);

// A short text centred on the row the level shows on, in its colours.
void ShowLevelRowText(TextScreen& screen, std::string_view text);

}  // namespace melotar
