#include "jukebox/JukeboxIo.h"

#include "jukebox/KeyHelp.h"
#include "jukebox/Widgets.h"

namespace melotar {

void JukeboxIo::present() {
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

std::string JukeboxIo::readWaitingKey() {
  while (const auto event = terminal.waitEvent(std::chrono::milliseconds(0))) {
    if (event->kind == InputEvent::Kind::Key) return event->key;
    if (clickKey) {
      if (std::string key = clickKey(event->mouse); !key.empty()) return key;
    }
  }
  return {};
}

void JukeboxIo::takeWaitingKeys() {
  for (std::string key = readWaitingKey(); !key.empty(); key = readWaitingKey()) typedAhead.push_back(key);
}

std::string JukeboxIo::nextKey() {
  if (typedAhead.empty()) return readWaitingKey();
  std::string key = std::move(typedAhead.front());
  typedAhead.pop_front();
  return key;
}

void JukeboxIo::showVolume() {
  ShowVolume(screen, volume.percent());
  volumeHideAt = tone.now() + kVolumeShownFor;
}

void JukeboxIo::hideVolumeWhenDue() {
  if (volumeHideAt.count() >= 0) {
    if (tone.now() < volumeHideAt) return;
    HideVolume(screen);
    volumeHideAt = std::chrono::microseconds(-1);
    troubleShown.clear();
  }
  // Drawn at every pass, so a screen painted again (after the browser) shows
  // it too.
  const std::string trouble = soundTrouble ? soundTrouble() : std::string();
  if (!trouble.empty()) {
    ShowLevelRowText(screen, trouble);
  } else if (!troubleShown.empty()) {
    HideVolume(screen);
  }
  troubleShown = trouble;
}

std::string TypedAheadKeySource::waitKey() {
  std::string key = io_.nextKey();
  return key.empty() ? io_.terminal.waitKey() : key;
}

}  // namespace melotar
