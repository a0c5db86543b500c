/*
 * Copies the flat drum constants into the table that PlayDrum reads, so LoadDrumTable must run on
 * a state first.
 */
#include "music/Drums.h"

namespace melotar {

void LoadDrumTable(DrumTable& table) {
  std::size_t next = 0;
  for (int drum = 1; drum <= kDrumCount; ++drum) {
    for (int step = 1; step <= kDrumStepCount; ++step) {
      std::int16_t value = kDrumConstants[next++];
      table.at(drum, step) = value;
      // Leaves both loops at once; entries after the mark keep their earlier values.
      if (value == kDrumTableEndMark) return;
    }
  }
}

void PlayDrum(TranslatorState& state, ToneOutput& tone, int drumDigit) {
  int drum = DrumIndexOfDigit(drumDigit);
  for (int step = 1; step <= kDrumStepCount; ++step) tone.playTone(state.drumTable.at(drum, step), kDrumStepClockTicks);
  LightDrumMeter(state, drumDigit);
}

}  // namespace melotar
