#pragma once
// The nine drum sounds as the jukebox plays them: the drum table loaded into
// the player's state at start-up, ten tones of 0.1 clock tick each, lighting
// the drum's level meter.
#include <array>
#include <cstdint>

#include "music/TranslatorState.h"
#include "sound/DrumSounds.h"
#include "sound/ToneOutput.h"

namespace melotar {

// Duration of one drum step in clock ticks.
inline constexpr float kDrumStepClockTicks = 0.1f;

// Fills the table drum by drum, step by step, from kDrumConstants; each value
// is stored before it is tested, so the end mark lands in drum 10, step 1.
void LoadDrumTable(DrumTable& table);

// Hands the ten tones of the drum to the tone output, 0.1 clock tick each,
// and sets the drum's meter (index + 7) to full.
void PlayDrum(TranslatorState& state, ToneOutput& tone, int drumDigit);

// Sets the drum's meter (index + 7) to full, as a drum symbol does.
inline void LightDrumMeter(TranslatorState& state, int drumDigit) {
  state.meterLevels.at(static_cast<std::size_t>(DrumIndexOfDigit(drumDigit) + 7)) = kMeterFullLevel;
}

}  // namespace melotar
