#pragma once
// The key help boxes: F1 or "?" shows one over the player's screen while
// playback goes on, or over the file browser's listing; the next key only
// closes it.
#include <string_view>

#include "terminal/TextScreen.h"

namespace melotar {

// Rows and columns of the box, inside the main box.
inline constexpr int kKeyHelpTop = 3;
inline constexpr int kKeyHelpLeft = 12;
inline constexpr int kKeyHelpBottom = 22;
inline constexpr int kKeyHelpRight = 54;

// Draws the box listing every key of the player.
void DrawKeyHelp(TextScreen& screen);
// Draws the box listing the keys of the file browser, over its listing.
void DrawBrowserKeyHelp(TextScreen& screen);

// F1 or "?".
bool IsKeyHelpKey(std::string_view key);

}  // namespace melotar
