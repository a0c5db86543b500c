/*
 * Draws sixteen level meters as fading character columns, and the panel around them. UpdateMeters
 * passes each lit meter to one of three drawing routines, which draws from the level in the shared
 * state and writes that level back one lower, so a meter at 12 goes dark after 12 calls unless
 * something raises it. Colours and glyphs come from the state's tables, which start as zeros, so
 * LoadMeterTables has to run first.
 */
#include "jukebox/Meters.h"

#include "jukebox/Widgets.h"

namespace melotar {

namespace {

constexpr int kBlack = 0;
constexpr int kGrey = 7;
constexpr int kDarkGrey = 8;
constexpr int kSparkRowChoices = 15;  // rows 5..19

// Going through unsigned char keeps a code above 127, such as 219, as that single byte.
std::string glyph(std::int16_t code) { return std::string(1, static_cast<char>(static_cast<unsigned char>(code))); }

int column(int meter) { return meter + kMeterColumnOffset; }

std::int16_t randomSparkRow(JukeboxState& state) {
  // NextRandom stays below 1, so the product truncates to 0..14 and the row is never 0, which
  // drawSpark reads as not yet chosen.
  return static_cast<std::int16_t>(static_cast<int>(state.NextRandom() * kSparkRowChoices) + kMeterTopRow);
}

void writeColumn(TextScreen& screen, int meter, const std::string& text) {
  for (int row = kMeterTopRow; row <= kMeterBottomRow; ++row) {
    screen.locate(row, column(meter));
    screen.print(text);
  }
}

void drawBar(JukeboxState& state, TextScreen& screen, int meter) {
  const MeterTables& t = state.meterTables;
  auto& level = state.meterLevels[static_cast<std::size_t>(meter)];
  int v = level;
  int k = v;
  // Draws v + 1 cells upward while k falls from v to 0. At level 12 these are rows 20 to 8;
  // blanking rows 9 and 8 leaves 11 cells, the new level. At level 1 both cells drawn are blanked.
  for (int row = kMeterBottomRow; row >= kMeterBottomRow - v; --row) {
    screen.setColor(t.colourRamp[static_cast<std::size_t>(k)]);
    --k;
    screen.locate(row, column(meter));
    screen.print(glyph(t.barGlyphs[static_cast<std::size_t>(v)]));
  }
  int lowered = v - 1;
  level = static_cast<std::int16_t>(lowered);
  // The two top cells just drawn are blanked, so `lowered` cells stay lit.
  screen.locate(kMeterBottomRow - lowered, column(meter));
  screen.print(" ");
  screen.locate(kMeterBottomRow - 1 - lowered, column(meter));
  screen.print(" ");
}

void drawColumn(JukeboxState& state, TextScreen& screen, int meter) {
  const MeterTables& t = state.meterTables;
  auto& level = state.meterLevels[static_cast<std::size_t>(meter)];
  int v = level;
  screen.setColor(t.colourRamp[static_cast<std::size_t>(kMeterFullLevel - v)]);
  int lowered = v - 1;
  level = static_cast<std::int16_t>(lowered);
  // Black on the black background set by UpdateMeters hides the column at level 0.
  if (lowered == 0) screen.setColor(kBlack);
  writeColumn(screen, meter, glyph(t.barGlyphs[static_cast<std::size_t>(lowered)]));
}

void drawSpark(JukeboxState& state, TextScreen& screen, int meter) {
  const MeterTables& t = state.meterTables;
  auto& level = state.meterLevels[static_cast<std::size_t>(meter)];
  auto& sparkRow = state.sparkRows[static_cast<std::size_t>(meter)];
  int v = level;
  // Row 0 marks a meter without a spark row yet; a chosen row then holds until the level reaches
  // 0.
  if (sparkRow == 0) sparkRow = randomSparkRow(state);
  screen.setColor(t.colourRamp[static_cast<std::size_t>(kMeterFullLevel - v)]);
  int lowered = v - 1;
  level = static_cast<std::int16_t>(lowered);
  if (lowered == 0) {
    screen.setColor(kBlack);
    // The meter's next activity shows at a fresh row.
    sparkRow = randomSparkRow(state);
  }
  // Wiping the whole column also removes the spark from its old row when a new row was just
  // picked; the glyph printed there is then black on black.
  writeColumn(screen, meter, " ");
  screen.locate(sparkRow, column(meter));
  screen.print(glyph(t.sparkGlyphs[static_cast<std::size_t>(kMeterFullLevel - lowered)]));
}

}  // namespace

void LoadMeterTables(MeterTables& tables) {
  tables.colourRamp = kColourRamp;
  tables.barGlyphs = kBarGlyphs;
  tables.sparkGlyphs = kSparkGlyphs;
}

void UpdateMeters(JukeboxState& state, TextScreen& screen) {
  screen.setBackground(kBlack);
  int style = state.meterStyle;
  if (style >= 1 && style <= 3) {
    for (int meter = 1; meter <= kMeterCount; ++meter) {
      int v = state.meterLevels[static_cast<std::size_t>(meter)];
      // Only levels the tables cover are drawn; a silent meter costs nothing.
      if (v <= 0 || v > kMeterFullLevel) continue;
      if (style == 1) drawBar(state, screen, meter);
      if (style == 2) drawColumn(state, screen, meter);
      if (style == 3) drawSpark(state, screen, meter);
    }
  }
  screen.setColor(kBlack, kGrey);
}

std::string MeterPanelTitle(int meterStyle) {
  if (meterStyle == 0) return "Inactive-Press V";
  std::string number = std::to_string(meterStyle);
  // A negative number has its minus sign where others get the blank, as in "VUs - style-1".
  return "VUs - style" + std::string(meterStyle >= 0 ? " " : "") + number;
}

void DrawMeterPanel(TextScreen& screen, int meterStyle, int areaColour) {
  DrawBox(screen, 3, 61, 22, 79, kGrey, MeterPanelTitle(meterStyle));
  DrawBox(screen, 5, 62, 20, 78, areaColour, "");
  screen.setColor(kDarkGrey, kGrey);
  screen.locate(kMeterLabelRow, kMeterColumnOffset + 1);
  screen.print(kMeterLabels);
}

}  // namespace melotar
