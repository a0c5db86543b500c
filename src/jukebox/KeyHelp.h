#pragma once
// The key help box: F1 or "?" shows it over the main screen while playback
// goes on; the next key only closes it.
#include <string_view>

#include "terminal/TextScreen.h"

namespace melotar {

// Rows and columns of the box, inside the main box.
inline constexpr int kKeyHelpTop = 5;
inline constexpr int kKeyHelpLeft = 12;
inline constexpr int kKeyHelpBottom = 21;
inline constexpr int kKeyHelpRight = 54;

// Draws the box listing every key of the player.
void DrawKeyHelp(TextScreen& screen);

// F1 or "?".
bool IsKeyHelpKey(std::string_view key);

}  // namespace melotar
