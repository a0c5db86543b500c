#pragma once
// How the sixteen DOS colours are shown on a terminal of 256, 16, 8 or no
// colours: which colour pairs to define and how a cell picks its pair and
// attributes. Pure, so that every colour mode is tested without a terminal;
// colours are ANSI numbers (0 black, 1 red, 2 green, 3 yellow, 4 blue,
// 5 magenta, 6 cyan, 7 white, +8 bright) or xterm 256-colour indexes.
#include <vector>

namespace melotar {

enum class ColourMode { None, Eight, Sixteen, Full };

// The richest mode the terminal supports: 256 and 16 colours need more than
// 128 pairs (one for each of 16 foregrounds on 8 backgrounds).
ColourMode chooseColourMode(bool hasColours, int colourCount, int pairCount);

struct ColourPair {
  short number = 0;
  short foreground = 0;
  short background = 0;
  bool operator==(const ColourPair&) const = default;
};

// The pairs a mode draws with, to define when the terminal starts.
std::vector<ColourPair> colourPairsFor(ColourMode mode);

struct CellStyle {
  short pair = 0;
  bool bold = false;
  bool dim = false;
  bool reverse = false;
  bool blank = false;  // draw a blank instead of the glyph
  bool operator==(const CellStyle&) const = default;
};

// The pair and attributes of a cell of DOS colours fg (0-15) and bg (0-7).
CellStyle cellStyleFor(ColourMode mode, int fg, int bg);

}  // namespace melotar
