#pragma once
// notedesk's program-wide state and the construction of its four forms on a
// forms Application. main() makes one NotedeskState; tests make one over a
// MemoryTerminal, a manual clock and a recording tone output.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "notedesk/HandOffFile.h"
#include "notedesk/frmOpen.h"
#include "notedesk/frmVmu.h"
#include "sound/SoundLevel.h"

namespace melotar {
class ToneOutput;
namespace forms {
class Application;
class Form;
class Label;
class ListBox;
class TextBox;
class Timer;
}  // namespace forms
}  // namespace melotar

namespace melotar::notedesk {

// Seconds since local midnight, with fraction.
using TimeOfDaySource = std::function<double()>;
double LocalSecondsSinceMidnight();

// The forms and the controls the program acts on, held as BuildNotedesk
// built them, so that no control is looked up by name.
struct NotedeskForms {
  forms::Form* frmMain = nullptr;
  forms::ListBox* lstSongs = nullptr;
  forms::Label* lblMusicTitle = nullptr;
  forms::Label* lblPlaying = nullptr;
  forms::TextBox* txtPlayLine = nullptr;
  forms::Label* lblVolume = nullptr;  // the level, for a moment after + or -
  forms::Timer* timerVolume = nullptr;
  forms::Label* lblSound = nullptr;     // what keeps the sound from being heard
  forms::Label* lblSongTime = nullptr;  // how long the song playing has played
  FrmVmu frmVmu;
  FrmOpen frmOpen;
  forms::Form* frmAbout = nullptr;
};

struct NotedeskState {
  NotedeskState(forms::Application& application, ToneOutput& toneOutput) : app(application), tones(toneOutput) {}

  forms::Application& app;
  ToneOutput& tones;
  // Where the file-open form leaves the chosen path: the current directory,
  // or a fallback folder that main names when that one cannot be written.
  HandOffPlace handOff;
  TimeOfDaySource secondsSinceMidnight = LocalSecondsSinceMidnight;

  // The level + and - change; main ties it to the speaker.
  SoundLevel volume;
  // What keeps the sound from being heard ("No sound device", "Sound lost";
  // "" while all is well), shown under the list; unset, nothing.
  std::function<std::string()> soundTrouble;

  // The collection that Play reads again for every song; empty until a load.
  std::string collectionPath;
  // The collection made in memory of a world that was opened, which Play
  // reads instead of a file; collectionPath names the world then.
  std::optional<std::string> worldCollection;
  // The song each entry of lstSongs plays, entry by entry.
  std::vector<int> entrySongNumbers;

  NotedeskForms forms;
};

// Adds frmMain, frmVmu, frmOpen and frmAbout to notedesk's application and
// returns frmMain, the start-up form (run it with Application::run).
forms::Form& BuildNotedesk(NotedeskState& desk);

}  // namespace melotar::notedesk
