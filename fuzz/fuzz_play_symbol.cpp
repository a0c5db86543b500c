// Arbitrary music lines played symbol by symbol as the jukebox does, on the
// virtual clock with the meters drawn on a screen in memory: no symbol ends
// playback, the position only moves forward, and the notation state stays in
// its ranges.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "jukebox/Meters.h"
#include "music/Drums.h"
#include "music/NotationTranslator.h"
#include "sound/QueuedToneOutput.h"
#include "sound/VirtualClockSpeaker.h"
#include "terminal/TextScreen.h"

using namespace melotar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  VirtualClockSpeaker speaker;
  QueuedToneOutput tone(speaker);
  TextScreen screen;
  JukeboxState state;
  LoadMeterTables(state.meterTables);
  LoadDrumTable(state.drumTable);
  state.meterStyle = size > 0 ? data[0] % 4 : 0;
  const std::string line(reinterpret_cast<const char*>(data), size);

  tone.playMusic("mfmno2l32t137");
  state.noteLengthValue = 32;
  state.octaveCounter = 2;
  state.tripletCounter = -1;
  int redraws = 0;
  const MeterRedraw redraw = [&] {
    UpdateMeters(state, screen);
    ++redraws;
  };
  const auto length = static_cast<std::int32_t>(line.size());
  for (std::int32_t position = 1; position <= length; ++position) {
    const std::int32_t before = position;
    PlaySymbol(state, tone, line, position, redraw);
    fuzz::check(position == before || position == before + 1, "a symbol takes one or two characters");
    fuzz::check(tone.pendingNotes() == 0, "PlaySymbol returns with no note waiting");
    fuzz::check(state.octaveCounter >= 0 && state.octaveCounter <= 7, "octave counter 0..7");
    fuzz::check(state.noteLengthValue >= 1 && state.noteLengthValue <= 64, "length value 1..64");
    fuzz::check(state.tripletCounter == -1 || (state.tripletCounter >= 1 && state.tripletCounter <= 3),
                "triplet counter -1 or pending");
    for (int m = 1; m <= kMeterCount; ++m)
      fuzz::check(state.meterLevels[m] >= 0 && state.meterLevels[m] <= kMeterFullLevel, "meter level 0..12");
  }
  speaker.runUntilIdle();
  return 0;
}
