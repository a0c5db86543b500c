#pragma once
// What the player's routines draw on, read keys from and play through: the
// text screen in memory, the terminal that shows it and delivers keys, and
// the tone output. Owned by main (or a test) and passed by reference.
#include <chrono>
#include <deque>
#include <functional>
#include <string>

#include "sound/SoundLevel.h"
#include "sound/ToneOutput.h"
#include "terminal/Terminal.h"
#include "terminal/TextScreen.h"

namespace melotar {

// How long the level stays on the screen after + or -.
inline constexpr std::chrono::seconds kVolumeShownFor{2};

struct JukeboxIo {
  TextScreen& screen;
  Terminal& terminal;
  ToneOutput& tone;
  // The key help box shows over the screen (see KeyHelp.h).
  bool keyHelpShown = false;
  // Keys taken from the terminal before a pass could act on them, in the
  // order they were typed: each pass acts on the first, and a prompt reads
  // them before it waits for more.
  std::deque<std::string> typedAhead{};
  // The level + and - change; main ties it to the speaker.
  SoundLevel volume{};
  // When the level shown on the screen goes again, on the tone output's
  // clock; negative while nothing is shown.
  std::chrono::microseconds volumeHideAt{-1};
  // What a click on the screen stands for, as a key ("" for nothing); unset,
  // clicks are passed over.
  std::function<std::string(const MouseClick&)> clickKey{};
  // What stands on the level's row while the sound cannot be heard ("No
  // sound device", "Sound lost"; "" while all is well); unset, nothing.
  std::function<std::string()> soundTrouble{};
  // The trouble the row shows now.
  std::string troubleShown{};

  // Shows the screen; called wherever the player waits or polls.
  void present();
  // One key the terminal has waiting, a click as the key it stands for; ""
  // when none is waiting.
  std::string readWaitingKey();
  // Moves every key the terminal has waiting to the end of typedAhead.
  void takeWaitingKeys();
  // The next key: the first typed ahead, else one the terminal has waiting;
  // "" when there is none.
  std::string nextKey();
  // Shows the level for a moment (kVolumeShownFor).
  void showVolume();
  // Takes the level off the screen once its moment has passed; while it is
  // not shown, the row says what keeps the sound from being heard.
  void hideVolumeWhenDue();
};

// The keys typed ahead, then the terminal's: what a prompt reads from.
class TypedAheadKeySource : public KeySource {
 public:
  explicit TypedAheadKeySource(JukeboxIo& io) : io_(io) {}
  std::string readKey() override { return io_.nextKey(); }
  std::string waitKey() override;

 private:
  JukeboxIo& io_;
};

}  // namespace melotar
