#include "jukebox/PlayerIo.h"

#include "jukebox/KeyHelp.h"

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

}  // namespace melotar
