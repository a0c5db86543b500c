#pragma once
// The sixteen level meters of the right-hand panel: notes A-G (meters 1-7)
// and drums 0,1,2,4-9 (meters 8-16), one column each, drawn in one of three
// styles (1 bars, 2 columns, 3 sparks; 0 draws nothing).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "jukebox/JukeboxState.h"
#include "terminal/TextScreen.h"

namespace melotar {

// Meter m occupies column m + kMeterColumnOffset, rows kMeterTopRow..
// kMeterBottomRow.
inline constexpr int kMeterColumnOffset = 61;
inline constexpr int kMeterTopRow = 5;
inline constexpr int kMeterBottomRow = 20;
inline constexpr int kMeterLabelRow = 21;
inline constexpr std::string_view kMeterLabels = "ABCDEFG012456789";

// Meter colours and glyphs by level 0..12: the colour ramp from white through
// yellow, green, red and brown to blue; bar glyphs from light shade to full
// block; spark glyphs from full block down to a small dot.
inline constexpr std::array<std::int16_t, kMeterTableSize> kColourRamp = {15, 15, 14, 10, 10, 2, 12, 6, 4, 8, 1, 1, 1};
inline constexpr std::array<std::int16_t, kMeterTableSize> kBarGlyphs = {176, 176, 176, 176, 177, 177, 177,
                                                                         178, 178, 178, 219, 219, 219};
inline constexpr std::array<std::int16_t, kMeterTableSize> kSparkGlyphs = {219, 219, 219, 219, 219, 178, 177,
                                                                           176, 254, 4,   248, 249, 250};

// Copies the three constant tables into the state's meter tables.
void LoadMeterTables(MeterTables& tables);

// Draws every meter whose level is not 0 in the current style and lowers its
// level by one (styles 1-3); style 0 draws nothing and lowers nothing. Sets
// the background to 0 first and leaves colours 0 on 7. Style 3 takes new
// spark rows from state.random.
void UpdateMeters(JukeboxState& state, TextScreen& screen);

// "Inactive-Press V" for style 0, "VUs - style 2" and so on otherwise.
std::string MeterPanelTitle(int meterStyle);

// The panel: outer box (3, 61, 22, 79, colour 7) with MeterPanelTitle, the
// meter area (5, 62, 20, 78) in `areaColour` without title, and the labels at
// row 21, column 62 in 8 on 7 (no line break; leaves 8 on 7).
void DrawMeterPanel(TextScreen& screen, int meterStyle, int areaColour);

}  // namespace melotar
