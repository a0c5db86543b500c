// Colour mapping of the real terminal, per colour mode: which mode a terminal
// gets, which pairs are defined, and how each DOS colour cell is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "terminal/TerminalColours.h"

namespace melotar {
namespace {

TEST(TerminalColours, ModeFollowsColoursAndPairs) {
  struct Case {
    bool hasColours;
    int colours;
    int pairs;
    ColourMode expected;
  };
  const Case cases[] = {
      {false, 256, 32767, ColourMode::None},  {true, 256, 32767, ColourMode::Full},
      {true, 256, 129, ColourMode::Full},     {true, 256, 128, ColourMode::Eight},
      {true, 88, 32767, ColourMode::Sixteen}, {true, 16, 256, ColourMode::Sixteen},
      {true, 16, 64, ColourMode::Eight},      {true, 8, 64, ColourMode::Eight},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseColourMode(c.hasColours, c.colours, c.pairs), c.expected)
        << "colours " << c.colours << ", pairs " << c.pairs;
  }
}

TEST(TerminalColours, PairsOfEachMode) {
  struct Case {
    ColourMode mode;
    std::size_t count;
    ColourPair first;
    ColourPair yellowOnBlue;  // DOS 14 on 1
  };
  const Case cases[] = {
      // 256 colours: the CGA palette as xterm indexes.
      {ColourMode::Full, 128, {1, 16, 16}, {1 + 14 * 8 + 1, 227, 19}},
      // 16 colours: ANSI order, bright foregrounds 8 above.
      {ColourMode::Sixteen, 128, {1, 0, 0}, {1 + 14 * 8 + 1, 3 + 8, 4}},
      // 8 colours: dark foregrounds only, and no pair 0.
      {ColourMode::Eight, 63, {1, 0, 4}, {6 * 8 + 1, 3, 4}},
  };
  for (const Case& c : cases) {
    const auto pairs = colourPairsFor(c.mode);
    ASSERT_EQ(pairs.size(), c.count);
    EXPECT_EQ(pairs.front(), c.first);
    const bool hasYellowOnBlue = std::find(pairs.begin(), pairs.end(), c.yellowOnBlue) != pairs.end();
    EXPECT_TRUE(hasYellowOnBlue) << "pair " << c.yellowOnBlue.number;
  }
  EXPECT_TRUE(colourPairsFor(ColourMode::None).empty());
}

TEST(TerminalColours, CellStylePerMode) {
  struct Case {
    ColourMode mode;
    int fg;
    int bg;
    CellStyle expected;  // pair, bold, dim, reverse, blank
  };
  const Case cases[] = {
      {ColourMode::Full, 7, 0, {1 + 7 * 8, false, false, false, false}},
      {ColourMode::Full, 15, 7, {1 + 15 * 8 + 7, false, false, false, false}},
      {ColourMode::Full, 0, 0, {1, false, false, false, false}},
      {ColourMode::Sixteen, 14, 1, {1 + 14 * 8 + 1, false, false, false, false}},
      // Out-of-range values keep their low bits, as the DOS attribute byte.
      {ColourMode::Full, 16 + 2, 8 + 3, {1 + 2 * 8 + 3, false, false, false, false}},
      // Eight colours: bright is bold on the dark pair.
      {ColourMode::Eight, 14, 1, {6 * 8 + 1, true, false, false, false}},
      {ColourMode::Eight, 6, 1, {6 * 8 + 1, false, false, false, false}},
      // Black on black cannot have its pair: a blank on grey-on-black.
      {ColourMode::Eight, 0, 0, {7 * 8, false, false, false, true}},
      // Dark grey on black: dim grey, not bold.
      {ColourMode::Eight, 8, 0, {7 * 8, false, true, false, false}},
      {ColourMode::Eight, 0, 4, {4, false, false, false, false}},
      // No colours: a background shows as reverse, bright as bold.
      {ColourMode::None, 7, 0, {0, false, false, false, false}},
      {ColourMode::None, 15, 1, {0, true, false, true, false}},
      {ColourMode::None, 0, 7, {0, false, false, true, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cellStyleFor(c.mode, c.fg, c.bg), c.expected)
        << "mode " << static_cast<int>(c.mode) << ", colour " << c.fg << " on " << c.bg;
  }
}

// Every cell draws with a pair its mode defines (or the terminal's own pair 0
// where the mode has none).
TEST(TerminalColours, EveryCellUsesADefinedPair) {
  for (const ColourMode mode : {ColourMode::Full, ColourMode::Sixteen, ColourMode::Eight, ColourMode::None}) {
    std::set<short> defined = {0};
    for (const ColourPair& pair : colourPairsFor(mode)) defined.insert(pair.number);
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 8; ++bg) {
        const short pair = cellStyleFor(mode, fg, bg).pair;
        EXPECT_TRUE(defined.count(pair)) << "mode " << static_cast<int>(mode) << ", " << fg << " on " << bg;
        if (mode != ColourMode::None) {
          EXPECT_NE(pair, 0) << fg << " on " << bg;
        }
      }
    }
  }
}

}  // namespace
}  // namespace melotar
