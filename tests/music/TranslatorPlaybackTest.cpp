// PlaySymbol on the real tone output over a virtual clock: what sounds, and
// how the wait paces the meter redraws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jukebox/JukeboxState.h"
#include "music/Drums.h"
#include "music/NotationTranslator.h"
#include "sound/QueuedToneOutput.h"
#include "sound/VirtualClockSpeaker.h"

namespace melotar {
namespace {

struct Playback {
  VirtualClockSpeaker speaker;
  QueuedToneOutput tone{speaker};
  JukeboxState state;
  int redraws = 0;

  Playback() { LoadDrumTable(state.drumTable); }

  // One music line as the main loop plays it: the reset string, then one
  // pass per character.
  void playLine(const std::string& line) {
    tone.playMusic("mfmno2l32t137");
    state.noteLengthValue = 32;
    state.octaveCounter = 2;
    state.tripletCounter = -1;
    const auto length = static_cast<std::int32_t>(line.size());
    for (std::int32_t position = 1; position <= length; ++position)
      PlaySymbol(state, tone, line, position, [this] { ++redraws; });
    speaker.runUntilIdle();
  }
  std::vector<int> soundingFrequencies() const {
    std::vector<int> out;
    for (const auto& segment : speaker.segments())
      if (segment.frequencyHz != 0) out.push_back(segment.frequencyHz);
    return out;
  }
};

TEST(TranslatorPlayback, RejectedTripletNotesSoundNothingAndTheLineGoesOn) {
  Playback withTriplet;
  ASSERT_NO_THROW(withTriplet.playLine("t3cde"));
  Playback plain;
  plain.playLine("e");
  // c and d at length 96 are refused; only e sounds, as it would alone.
  EXPECT_EQ(withTriplet.soundingFrequencies(), plain.soundingFrequencies());
  EXPECT_EQ(withTriplet.soundingFrequencies().size(), 1u);
  EXPECT_EQ(withTriplet.tone.pendingNotes(), 0);
}

TEST(TranslatorPlayback, RejectedDrumRestStillSoundsTheDrum) {
  Playback f;
  f.state.noteLengthValue = 47;
  f.tone.playMusic("mfmno2l32t137");
  std::int32_t position = 1;
  ASSERT_NO_THROW(PlaySymbol(f.state, f.tone, "0", position, {}));
  f.speaker.runUntilIdle();
  EXPECT_EQ(f.soundingFrequencies(), (std::vector<int>{175, 175, 100, 40}));
  EXPECT_EQ(f.state.meterLevels[8], 12);
}

TEST(TranslatorPlayback, MetersAreRedrawnAboutOncePerClockTickWhileANoteWaits) {
  Playback f;
  // Two quarter notes at tempo 137: the second waits behind the first,
  // about 0.44 s or eight clock ticks.
  f.playLine("qcc");
  EXPECT_GE(f.redraws, 6);
  EXPECT_LE(f.redraws, 9);
}

}  // namespace
}  // namespace melotar
