#pragma once
// What the player's routines draw on, read keys from and play through: the
// text screen in memory, the terminal that shows it and delivers keys, and
// the tone output. Owned by main (or a test) and passed by reference.
#include "common/ToneOutput.h"
#include "platform/Terminal.h"
#include "platform/TextScreen.h"

namespace melotar {

struct PlayerIo {
  TextScreen& screen;
  Terminal& terminal;
  ToneOutput& tone;
  // The key help box shows over the screen (see KeyHelp.h).
  bool keyHelpShown = false;

  // Shows the screen; called wherever the player waits or polls.
  void present();
};

}  // namespace melotar
