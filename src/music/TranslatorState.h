#pragma once
// What the notation translator reads and changes: the notation state of the
// line being played, the level meters a symbol raises and the drum table.
#include <array>
#include <cstdint>

#include "sound/DrumSounds.h"

namespace melotar {

inline constexpr int kMeterCount = 16;      // notes A-G, then drums 0,1,2,4-9
inline constexpr int kMeterFullLevel = 12;  // a meter just played
inline constexpr int kDrumCount = 10;       // drum 10 only holds the end mark

// Drum tone frequencies in Hz, drum 1..10 by step 1..10, loaded at start-up.
struct DrumTable {
  std::array<std::array<std::int16_t, kDrumStepCount>, kDrumCount> frequencyHz{};
  std::int16_t at(int drum, int step) const { return frequencyHz.at(drum - 1).at(step - 1); }
  std::int16_t& at(int drum, int step) { return frequencyHz.at(drum - 1).at(step - 1); }
};

// The notation state every music line starts with.
inline constexpr std::int32_t kLineStartLengthValue = 32;
inline constexpr std::int32_t kLineStartOctave = 2;
inline constexpr std::int32_t kNoTripletPending = -1;

// The notation state of the line being played (reset at every music line),
// the level meters and the drum table, and nothing more. melotar translates
// lines with one of these alone; the jukebox's JukeboxState is one too.
struct TranslatorState {
  std::int32_t noteLengthValue = kLineStartLengthValue;  // length number in force (L)
  std::int32_t octaveCounter = kLineStartOctave;         // 0..7, shown only
  std::int32_t tripletCounter = kNoTripletPending;
  // Levels by meter number 1..16; index 0 is unused.
  std::array<std::int16_t, kMeterCount + 1> meterLevels{};
  DrumTable drumTable;
};

}  // namespace melotar
