/*
 * Drum sounds are kept as plain frequencies and reach the speaker in two stages. LoadDrumTable
 * turns the flat constant list into a DrumTable, which has to be done before a drum is played from
 * that table. PlayDrum then takes a drum digit, whose row is the one DrumIndexOfDigit gives, and
 * passes that row's tones to a ToneOutput while updating the meter in PlayerState. Digits and row
 * numbers differ at the low end, because digit 3 has no drum: digit 2 is drum 3 and digit 4 is
 * drum 4. Ten steps of kDrumStepClockTicks make each drum last one clock tick, silent steps
 * included.
 */
#pragma once
// The nine drum sounds: each a run of ten short single tones from a constant
// table, one row per drum, lighting the drum's level meter.
#include <array>
#include <cstdint>

#include "common/ToneOutput.h"
#include "player/PlayerState.h"

namespace melotar {

// Duration of one drum step in clock ticks.
inline constexpr float kDrumStepClockTicks = 0.1f;

// The drum table row after row (drum 1 = digit 0, drum 2 = digit 1, drum 3 =
// digit 2, drums 4-9 = digits 4-9), ten frequencies in Hz each, 0 silent,
// followed by the end mark.
inline constexpr std::int16_t kDrumTableEndMark = 999;
// The size is 9 drums times 10 steps plus the end mark, and the empty trailing comments close each
// row of ten. Counting drums and steps from 1, a value sits at (drum - 1) * 10 + (step - 1): drum
// 3, step 4 is index 23, which holds 1400, and the mark is at index 90. Order is the only link
// between a value and its drum, so adding or dropping one shifts every later drum. Too few values
// would still compile, with zeros filling the end after the mark. No frequency may equal 999,
// since the loader would take it for the end.
inline constexpr std::array<std::int16_t, 91> kDrumConstants = {0,
                                                                0,
                                                                175,
                                                                175,
                                                                100,
                                                                40,
                                                                0,
                                                                0,
                                                                0,
                                                                0,  //
                                                                500,
                                                                300,
                                                                520,
                                                                320,
                                                                540,
                                                                340,
                                                                550,
                                                                350,
                                                                0,
                                                                0,  //
                                                                1000,
                                                                1200,
                                                                1200,
                                                                1400,
                                                                1100,
                                                                1100,
                                                                1300,
                                                                500,
                                                                0,
                                                                0,  //
                                                                950,
                                                                1950,
                                                                750,
                                                                1750,
                                                                550,
                                                                1550,
                                                                350,
                                                                1350,
                                                                150,
                                                                1150,  //
                                                                210,
                                                                220,
                                                                230,
                                                                240,
                                                                250,
                                                                260,
                                                                270,
                                                                280,
                                                                290,
                                                                600,  //
                                                                900,
                                                                800,
                                                                700,
                                                                600,
                                                                500,
                                                                400,
                                                                300,
                                                                200,
                                                                100,
                                                                60,  //
                                                                300,
                                                                290,
                                                                285,
                                                                280,
                                                                275,
                                                                270,
                                                                265,
                                                                258,
                                                                251,
                                                                230,  //
                                                                400,
                                                                380,
                                                                360,
                                                                340,
                                                                320,
                                                                300,
                                                                280,
                                                                250,
                                                                220,
                                                                150,  //
                                                                150,
                                                                145,
                                                                140,
                                                                135,
                                                                130,
                                                                125,
                                                                115,
                                                                100,
                                                                80,
                                                                50,  //
                                                                kDrumTableEndMark};

// Fills the table drum by drum, step by step, from kDrumConstants; each value
// is stored before it is tested, so the end mark lands in drum 10, step 1.
void LoadDrumTable(DrumTable& table);

// Drum index 1..9 of a drum digit 0, 1, 2, 4..9.
int DrumIndexOfDigit(int drumDigit);

// Hands the ten tones of the drum to the tone output, 0.1 clock tick each,
// and sets the drum's meter (index + 7) to full.
void PlayDrum(PlayerState& state, ToneOutput& tone, int drumDigit);

}  // namespace melotar
