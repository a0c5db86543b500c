// notedesk: the forms-based player. Builds the four forms on the terminal,
// plays through the speaker that MELOTAR_AUDIO chooses, and runs the forms
// engine's event loop until File > Exit.
#include <cstdio>
#include <exception>

#include "common/QueuedToneOutput.h"
#include "common/RunTimeError.h"
#include "forms/Forms.h"
#include "platform/NcursesTerminal.h"
#include "platform/SpeakerFactory.h"
#include "platform/TextScreen.h"
#include "studio/Studio.h"

int main() {
  using namespace melotar;
  try {
    QueuedToneOutput tones(makeSpeakerFromEnvironment());
    NcursesTerminal terminal;
    TextScreen screen;
    forms::Application app(terminal, screen);
    studio::Studio studio(app, tones);
    forms::Form& frmMain = studio::BuildNotedesk(studio);
    app.run(frmMain);
  } catch (const TerminalUnavailable& error) {
    std::fprintf(stderr, "notedesk: %s\n", error.what());
    return 1;
  } catch (const RunTimeError& error) {
    std::fprintf(stderr, "notedesk: %s\n", error.what());
    return 1;
  }
  return 0;
}
