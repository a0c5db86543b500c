#include "jukebox/PlayerIo.h"

#include "jukebox/KeyHelp.h"
#include "jukebox/Widgets.h"

namespace melotar {

void PlayerIo::present() {
  if (!keyHelpShown) {
    terminal.present(screen);
    return;
  }
  // The box is drawn on a copy, so the screen underneath goes on changing
  // and is whole again when the box closes.
  TextScreen withHelp = screen;
  DrawKeyHelp(withHelp);
  terminal.present(withHelp);
}

void PlayerIo::takeWaitingKeys() {
  for (std::string key = terminal.readKey(); !key.empty(); key = terminal.readKey()) typedAhead.push_back(key);
}

std::string PlayerIo::nextKey() {
  if (typedAhead.empty()) return terminal.readKey();
  std::string key = std::move(typedAhead.front());
  typedAhead.pop_front();
  return key;
}

void PlayerIo::showVolume() {
  ShowVolume(screen, volume.percent());
  // Another call while the level shows starts the two seconds anew.
  volumeHideAt = tone.now() + kVolumeShownFor;
}

void PlayerIo::hideVolumeWhenDue() {
  if (volumeHideAt.count() < 0 || tone.now() < volumeHideAt) return;
  HideVolume(screen);
  // Back to negative, so later calls return at once; the change becomes visible at the next
  // present().
  volumeHideAt = std::chrono::microseconds(-1);
}

std::string TypedAheadKeySource::waitKey() {
  // Blocks in the terminal only when no key is typed ahead or waiting.
  std::string key = io_.nextKey();
  return key.empty() ? io_.terminal.waitKey() : key;
}

}  // namespace melotar
