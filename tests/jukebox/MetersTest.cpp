// The level meters in their four styles, as cell snapshots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jukebox/JukeboxState.h"
#include "jukebox/Meters.h"
#include "terminal/TextScreen.h"

namespace melotar {
namespace {

// Drives UpdateMeters on a bare state and screen and reads the drawn cells back, so the tests need
// no running jukebox. A test sets a style and levels, calls UpdateMeters and compares glyphs,
// colours and remaining levels. An update lowers a sounding meter before drawing it, so a level of
// 12 shows up as 11. SetUp has to load the meter tables first, and the column helpers cover rows 5
// to 20 only.
struct MetersTest : ::testing::Test {
  JukeboxState state;
  TextScreen screen;
  void SetUp() override {
    LoadMeterTables(state.meterTables);
    // The meter area as start-up leaves it: black.
    screen.setColor(0, 0);
    screen.clear();
  }
  // Meters count from 1, so meter 1 is column 62 and meter 16 is column 77.
  int column(int meter) const { return meter + 61; }
  // The meter's column from row 20 up to row 5, one character per cell.
  std::string meterColumn(int meter) const {
    std::string out;
    for (int row = 20; row >= 5; --row) out += static_cast<char>(screen.cell(row, column(meter)).ch);
    return out;
  }
  // Looks at characters, not colours: a glyph drawn black on black still counts as lit.
  int litCells(int meter) const {
    int lit = 0;
    for (char c : meterColumn(meter)) lit += c != ' ';
    return lit;
  }
};

TEST_F(MetersTest, StyleOneBarIsVisibleForElevenUpdatesThenGone) {
  state.meterStyle = 1;
  state.meterLevels[3] = 12;
  std::vector<int> heights;
  for (int update = 1; update <= 12; ++update) {
    UpdateMeters(state, screen);
    heights.push_back(litCells(3));
    // A bar stands on the bottom row without gaps.
    std::string col = meterColumn(3);
    // The string starts at the bottom row, so the first blank's index equals the bar's height only
    // if no gap lies below the top; at height 0 the blank is at index 0.
    EXPECT_EQ(col.find_first_of(' '), static_cast<std::size_t>(heights.back())) << "update " << update;
  }
  EXPECT_EQ(heights, (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(state.meterLevels[3], 0);
  for (int meter = 1; meter <= kMeterCount; ++meter)
    if (meter != 3) {
      EXPECT_EQ(litCells(meter), 0) << meter;
    }
}

TEST_F(MetersTest, StyleOneFreshBarRisesFromDarkBlueToYellowInFullBlocks) {
  state.meterStyle = 1;
  state.meterLevels[1] = 12;
  UpdateMeters(state, screen);
  const std::vector<int> expectedColours = {1, 1, 1, 8, 4, 6, 12, 2, 10, 10, 14};  // rows 20 .. 10
  for (int k = 0; k < 11; ++k) {
    const Cell& cell = screen.cell(20 - k, 62);
    EXPECT_EQ(cell.ch, 219) << "row " << 20 - k;
    EXPECT_EQ(cell.fg, expectedColours[static_cast<std::size_t>(k)]) << "row " << 20 - k;
    EXPECT_EQ(cell.bg, 0);
  }
  EXPECT_EQ(screen.cell(9, 62).ch, ' ');
  EXPECT_EQ(screen.cell(8, 62).ch, ' ');
  // At level 5 the bar's glyph is the medium shade.
  screen.setColor(0, 0);
  // Wipes the eleven-cell bar, so the four cells counted below come from the next update alone.
  screen.clear();
  state.meterLevels[1] = 5;
  UpdateMeters(state, screen);
  EXPECT_EQ(screen.cell(20, 62).ch, 177);
  EXPECT_EQ(litCells(1), 4);
  EXPECT_EQ(screen.foreground(), 0);
  EXPECT_EQ(screen.background(), 7);
}

TEST_F(MetersTest, StyleTwoColumnFadesAndItsLastUpdateIsBlackOnBlack) {
  state.meterStyle = 2;
  state.meterLevels[8] = 12;
  UpdateMeters(state, screen);
  for (int row = 5; row <= 20; ++row) {
    EXPECT_EQ(screen.cell(row, 69).ch, 219) << row;  // bar glyph of level 11
    EXPECT_EQ(screen.cell(row, 69).fg, 15) << row;   // ramp[0]
  }
  state.meterLevels[8] = 1;
  UpdateMeters(state, screen);
  EXPECT_EQ(state.meterLevels[8], 0);
  // The column keeps glyph 176 in all its cells; only the colours hide it.
  for (int row = 5; row <= 20; ++row) EXPECT_EQ(screen.cell(row, 69), (Cell{176, 0, 0, false})) << row;
}

TEST_F(MetersTest, StyleThreeSparkKeepsItsRowUntilTheMeterFallsSilent) {
  state.meterStyle = 3;
  state.meterLevels[16] = 12;
  UpdateMeters(state, screen);
  // Later checks compare against this row, since it is picked at random and only its range, 5 to
  // 19, is known beforehand.
  const int row = state.sparkRows[16];
  ASSERT_GE(row, 5);
  ASSERT_LE(row, 19);
  EXPECT_EQ(screen.cell(row, 77).ch, 219);  // spark glyph[1]
  EXPECT_EQ(litCells(16), 1);

  // Raised again before it falls silent: the same row.
  for (int update = 0; update < 5; ++update) UpdateMeters(state, screen);
  state.meterLevels[16] = 12;
  UpdateMeters(state, screen);
  EXPECT_EQ(state.sparkRows[16], row);
  EXPECT_EQ(screen.cell(row, 77).ch, 219);

  // Falling: the glyph shrinks towards a dot at that row.
  std::vector<int> glyphs;
  // The level stands at 11 here, so ten updates bring it to 1 and yield the ten glyphs listed
  // below.
  while (state.meterLevels[16] > 1) {
    UpdateMeters(state, screen);
    EXPECT_EQ(state.sparkRows[16], row);
    glyphs.push_back(screen.cell(row, 77).ch);
    EXPECT_EQ(litCells(16), 1);
  }
  EXPECT_EQ(glyphs, (std::vector<int>{219, 219, 219, 178, 177, 176, 254, 4, 248, 249}));

  // The silencing update draws a black dot at a row chosen for next time.
  UpdateMeters(state, screen);
  EXPECT_EQ(state.meterLevels[16], 0);
  const int next = state.sparkRows[16];
  EXPECT_GE(next, 5);
  EXPECT_LE(next, 19);
  EXPECT_EQ(screen.cell(next, 77), (Cell{250, 0, 0, false}));
  state.meterLevels[16] = 12;
  UpdateMeters(state, screen);
  // The new row was drawn when the meter fell silent, so raising it again must not draw another.
  EXPECT_EQ(state.sparkRows[16], next);
  EXPECT_EQ(screen.cell(next, 77).ch, 219);
}

TEST_F(MetersTest, SparkRowsComeFromTheSeededGenerator) {
  std::vector<int> rows[2];
  for (auto& run : rows) {
    JukeboxState seeded;
    LoadMeterTables(seeded.meterTables);
    // Each run starts from a fresh state, so the same seed gives both the same sequence of rows.
    seeded.random.seed(1234);
    seeded.meterStyle = 3;
    for (int meter = 1; meter <= kMeterCount; ++meter) seeded.meterLevels[meter] = 12;
    UpdateMeters(seeded, screen);
    for (int meter = 1; meter <= kMeterCount; ++meter) run.push_back(seeded.sparkRows[meter]);
  }
  EXPECT_EQ(rows[0], rows[1]);
  bool differ = false;
  // Equal runs alone would also pass if the row were a constant.
  for (int value : rows[0]) differ = differ || value != rows[0][0];
  EXPECT_TRUE(differ) << "sixteen meters all at one row";
}

TEST_F(MetersTest, SilentMetersDrawNothing) {
  for (int style = 0; style <= 3; ++style) {
    state.meterStyle = style;
    auto before = screen.revision();
    UpdateMeters(state, screen);
    EXPECT_EQ(screen.revision(), before) << "style " << style;
    EXPECT_EQ(screen.foreground(), 0);
    // SetUp chose black on black, so the first pass shows that an update sets 0 on 7 even when it
    // draws nothing.
    EXPECT_EQ(screen.background(), 7);
  }
}

TEST_F(MetersTest, StyleZeroKeepsLevelsUntilAStyleIsChosen) {
  // The style is left at its default, which this test relies on being 0.
  state.meterLevels[2] = 12;
  state.meterLevels[9] = 12;
  auto before = screen.revision();
  for (int update = 0; update < 5; ++update) UpdateMeters(state, screen);
  EXPECT_EQ(screen.revision(), before);
  EXPECT_EQ(state.meterLevels[2], 12);
  state.meterStyle = 1;
  UpdateMeters(state, screen);
  // Had the five earlier updates counted, the level would now be 6 instead of 11.
  EXPECT_EQ(litCells(2), 11);
  EXPECT_EQ(litCells(9), 11);
  EXPECT_EQ(state.meterLevels[9], 11);
}

TEST_F(MetersTest, LabelsRowIsNotRedrawn) {
  state.meterStyle = 1;
  // Raises all the meters, so every column has a bar standing on row 20, just above the row
  // checked.
  for (int meter = 1; meter <= kMeterCount; ++meter) state.meterLevels[meter] = 12;
  UpdateMeters(state, screen);
  EXPECT_EQ(screen.rowText(21), std::string(80, ' '));
}

}  // namespace
}  // namespace melotar
