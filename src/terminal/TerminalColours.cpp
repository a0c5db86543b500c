#include "terminal/TerminalColours.h"

#include <array>

namespace melotar {

namespace {

// The sixteen DOS colours as xterm 256-colour indexes nearest to the CGA
// palette (black, blue, green, cyan, red, magenta, brown, grey, then the
// bright ones).
constexpr std::array<short, 16> kDosTo256 = {16, 19, 34, 37, 124, 127, 130, 145, 238, 63, 83, 87, 203, 207, 227, 231};
// DOS colour order (blue first) to the ANSI order (red first).
constexpr std::array<short, 8> kDosToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// Pair of a cell in the 256- and 16-colour modes; pair 0 is the terminal's own.
short fullPairNumber(int fg, int bg) { return static_cast<short>(1 + fg * 8 + bg); }

}  // namespace

ColourMode chooseColourMode(bool hasColours, int colourCount, int pairCount) {
  if (!hasColours) return ColourMode::None;
  if (colourCount >= 256 && pairCount > 128) return ColourMode::Full;
  if (colourCount >= 16 && pairCount > 128) return ColourMode::Sixteen;
  return ColourMode::Eight;
}

std::vector<ColourPair> colourPairsFor(ColourMode mode) {
  std::vector<ColourPair> pairs;
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      if (mode == ColourMode::Full) {
        pairs.push_back({fullPairNumber(fg, bg), kDosTo256[fg], kDosTo256[bg]});
      } else if (mode == ColourMode::Sixteen) {
        const short fgAnsi = static_cast<short>(kDosToAnsi[fg & 7] + (fg >= 8 ? 8 : 0));
        pairs.push_back({fullPairNumber(fg, bg), fgAnsi, kDosToAnsi[bg]});
      } else if (mode == ColourMode::Eight && fg < 8 && fg * 8 + bg > 0) {
        pairs.push_back({static_cast<short>(fg * 8 + bg), kDosToAnsi[fg], kDosToAnsi[bg]});
      }
    }
  }
  return pairs;
}

CellStyle cellStyleFor(ColourMode mode, int fg, int bg) {
  fg &= 15;
  bg &= 7;
  CellStyle style;
  if (mode == ColourMode::Full || mode == ColourMode::Sixteen) {
    style.pair = fullPairNumber(fg, bg);
    return style;
  }
  style.bold = fg >= 8;
  if (mode == ColourMode::None) {
    style.reverse = bg != 0;
    return style;
  }
  // Eight colours: bright foregrounds are bold. Pair 0 cannot be set, so
  // black on black is drawn as a blank, and dark grey on black as dim grey.
  if ((fg & 7) == 0 && bg == 0) {
    style.blank = fg == 0;
    if (fg == 8) {
      style.bold = false;
      style.dim = true;
    }
    style.pair = 7 * 8;
    return style;
  }
  style.pair = static_cast<short>((fg & 7) * 8 + bg);
  return style;
}

}  // namespace melotar
