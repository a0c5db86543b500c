#pragma once
// The drum sounds of the music notation, shared by the jukebox and notedesk:
// each drum digit (0, 1, 2, 4-9; 3 is the triplet symbol) plays a run of ten
// short single tones. The table is stored as the jukebox loads it at start-up.
#include <array>
#include <cstdint>
#include <span>

namespace melotar {

inline constexpr int kDrumStepCount = 10;

// The drum table row after row (drum 1 = digit 0, drum 2 = digit 1, drum 3 =
// digit 2, drums 4-9 = digits 4-9), ten frequencies in Hz each, 0 silent,
// followed by the end mark.
inline constexpr std::int16_t kDrumTableEndMark = 999;
// clang-format off
inline constexpr std::array<std::int16_t, 91> kDrumConstants = {
    0,    0,    175,  175,  100,  40,   0,    0,    0,    0,
    500,  300,  520,  320,  540,  340,  550,  350,  0,    0,
    1000, 1200, 1200, 1400, 1100, 1100, 1300, 500,  0,    0,
    950,  1950, 750,  1750, 550,  1550, 350,  1350, 150,  1150,
    210,  220,  230,  240,  250,  260,  270,  280,  290,  600,
    900,  800,  700,  600,  500,  400,  300,  200,  100,  60,
    300,  290,  285,  280,  275,  270,  265,  258,  251,  230,
    400,  380,  360,  340,  320,  300,  280,  250,  220,  150,
    150,  145,  140,  135,  130,  125,  115,  100,  80,   50,
    kDrumTableEndMark};
// clang-format on

// Drum index 1..9 of a drum digit 0, 1, 2, 4..9.
constexpr int DrumIndexOfDigit(int drumDigit) {
  // Digit 3 is the triplet symbol, so the digits above it move down one.
  const int index = drumDigit > 3 ? drumDigit - 1 : drumDigit;
  return index + 1;
}

constexpr bool IsDrumDigit(char symbol) { return symbol >= '0' && symbol <= '9' && symbol != '3'; }

// The ten step frequencies of a drum digit's row (0 for a silent step); empty
// for a symbol that is no drum.
constexpr std::span<const std::int16_t> DrumStepsHz(char symbol) {
  if (!IsDrumDigit(symbol)) return {};
  const auto row = static_cast<std::size_t>(DrumIndexOfDigit(symbol - '0') - 1);
  return std::span<const std::int16_t>(kDrumConstants).subspan(row * kDrumStepCount, kDrumStepCount);
}

}  // namespace melotar
