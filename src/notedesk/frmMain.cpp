#include "notedesk/frmMain.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

#include "common/Cp437.h"
#include "common/NumberText.h"
#include "common/RunTimeError.h"
#include "common/TunMarkers.h"
#include "forms/Forms.h"
#include "music/LinePlayer.h"
#include "music/SongData.h"
#include "notedesk/NotedeskState.h"
#include "notedesk/SongTime.h"
#include "notedesk/frmAbout.h"
#include "notedesk/frmOpen.h"
#include "notedesk/frmVmu.h"
#include "platform/LocalTime.h"
#include "platform/TextFile.h"
#include "sound/ToneOutput.h"
#include "terminal/Keys.h"

namespace melotar::notedesk {

using namespace melotar::forms;

namespace {

constexpr int kSecondsPerDay = 24 * 60 * 60;
constexpr ScreenFill kScreenFill{4, 14, 1};  // a diamond, yellow on blue
constexpr int kClockIntervalMs = 1000;
// How often a playing song looks at the keys and the terminal's size: well
// inside the tenth of a second in which Esc stops it and a resize repaints.
constexpr std::chrono::milliseconds kPlaybackWatchInterval{20};

// How long the level shows after + or -.
constexpr int kVolumeShownMs = 2000;

// + (or =) and - step the level and show it for a moment in the empty
// stretch of frmMain between the Play button and the test field; false for
// any other key.
bool changeVolume(NotedeskState& desk, std::string_view key) {
  if (key == "+" || key == "=") {
    desk.volume.raise();
  } else if (key == "-") {
    desk.volume.lower();
  } else {
    return false;
  }
  desk.forms.lblVolume->setCaption("Volume " + std::to_string(desk.volume.percent()) + "%");
  desk.forms.timerVolume->setTimerEnabled(true);
  return true;
}

// The sound trouble under the list, as it is now.
void showSoundTrouble(NotedeskState& desk) {
  if (!desk.soundTrouble || desk.forms.lblSound == nullptr) return;
  const std::string trouble = desk.soundTrouble();
  if (desk.forms.lblSound->caption() != trouble) desk.forms.lblSound->setCaption(trouble);
}

void hideVolume(NotedeskState& desk) {
  desk.forms.timerVolume->setTimerEnabled(false);
  desk.forms.lblVolume->setCaption("");
}

// Thrown from the tone output's wait when Esc stops the song.
struct PlaybackStopped {};

// While a song or a test line plays: the terminal is looked at every
// kPlaybackWatchInterval, so a resize repaints at once; Esc stops the
// playing, + and - change the level at once; every other key and click waits
// for the form until the playing has ended, in the order it came.
class PlaybackWatch {
 public:
  // With `songTime`, also shows on it how long the playing has gone on, and
  // `totalSeconds` (when above 0) how long it plays.
  explicit PlaybackWatch(NotedeskState& desk, Label* songTime = nullptr, double totalSeconds = 0)
      : desk_(desk), songTime_(songTime), totalSeconds_(totalSeconds), startedAt_(desk.tones.now()) {
    desk_.tones.setWaitWatch([this] { look(); }, kPlaybackWatchInterval);
    showTime();
  }
  ~PlaybackWatch() {
    desk_.tones.setWaitWatch({}, kPlaybackWatchInterval);
    showTime();
  }
  PlaybackWatch(const PlaybackWatch&) = delete;
  PlaybackWatch& operator=(const PlaybackWatch&) = delete;

 private:
  void look() {
    bool stop = false;
    desk_.app.takeInputWhileBusy([&](const InputEvent& event) {
      if (event.kind != InputEvent::Kind::Key) return false;
      if (event.key == keys::kEsc && !stop) {
        stop = true;
        return true;
      }
      return changeVolume(desk_, event.key);
    });
    // The timer cannot fire while the song holds the event loop.
    const Timer& timerVolume = *desk_.forms.timerVolume;
    if (timerVolume.running() && timerVolume.dueAt() <= desk_.app.now()) hideVolume(desk_);
    showSoundTrouble(desk_);
    showTime();
    if (stop) throw PlaybackStopped{};
  }

  // Redrawn only when the second it shows changes.
  void showTime() {
    if (songTime_ == nullptr) return;
    const double seconds = std::chrono::duration<double>(desk_.tones.now() - startedAt_).count();
    std::string text = "Time " + MinutesAndSeconds(seconds);
    if (totalSeconds_ > 0) text += " / " + MinutesAndSeconds(totalSeconds_);
    if (songTime_->caption() != text) songTime_->setCaption(text);
  }

  NotedeskState& desk_;
  Label* songTime_;
  double totalSeconds_;
  std::chrono::microseconds startedAt_;
};

// After Esc: the queue emptied and silent, the bars down, the line gone.
void endStoppedPlayback(NotedeskState& desk) {
  desk.tones.playTone(0, 0.0f);
  ClearVmu(desk.app, desk.forms.frmVmu);
  desk.forms.lblPlaying->setCaption("");
}

// Plays one line, showing nothing else. A string the tone output refuses
// (an illegal function call) ends the line there and the next line plays;
// any other run-time error goes on to the caller.
void playLine(NotedeskState& desk, std::string_view line) {
  VmuStriker striker(desk.app, desk.forms.frmVmu);
  try {
    PlayMusicLine(line, desk.tones, striker);
  } catch (const RunTimeError& error) {
    if (error.number() != err::kIllegalFunctionCall) throw;
  }
}

// A song line as it is read in pieces: its start (as much as the caption of
// lblPlaying can take) is shown before it plays, the rest plays as it comes,
// so a line of any length is never held. A string the tone output refuses
// ends the line there, as in playLine.
class PlayingLine {
 public:
  PlayingLine(NotedeskState& desk, Label& lblPlaying) : desk_(desk), lblPlaying_(lblPlaying) {}

  void piece(std::string_view text) {
    if (refused_) return;
    if (!started_) {
      start_.append(text);
      if (start_.size() >= tun::kMostKeptTextBytes) begin();
      return;
    }
    play([&] { player_->feed(text); });
  }

  void end() {
    if (!started_) begin();
    if (!refused_) play([&] { player_->finish(); });
    started_ = refused_ = false;
    start_.clear();
    player_.reset();
  }

 private:
  void begin() {
    started_ = true;
    lblPlaying_.setCaption(start_);
    player_.emplace(desk_.tones, striker_);
    play([&] { player_->feed(start_); });
    start_.clear();
  }

  template <typename Action>
  void play(const Action& action) {
    try {
      action();
    } catch (const RunTimeError& error) {
      if (error.number() != err::kIllegalFunctionCall) throw;
      refused_ = true;
    }
  }

  NotedeskState& desk_;
  Label& lblPlaying_;
  VmuStriker striker_{desk_.app, desk_.forms.frmVmu};
  std::optional<MusicLinePlayer> player_;
  std::string start_;
  bool started_ = false;
  bool refused_ = false;
};

// How long the song plays, read from its own opening of the collection; 0
// when the file cannot be read again.
double SongSeconds(const NotedeskState& desk, int songNumber) {
  try {
    if (desk.worldCollection) {
      MemoryByteSource bytes(*desk.worldCollection);
      return NotedeskSongSeconds(bytes, songNumber);
    }
    FileBytes file(desk.collectionPath);
    return NotedeskSongSeconds(file, songNumber);
  } catch (const RunTimeError&) {
    return 0;
  }
}

void playSelectedSong(NotedeskState& desk) {
  const ListBox& lstSongs = *desk.forms.lstSongs;
  Label& lblPlaying = *desk.forms.lblPlaying;
  const int entry = lstSongs.selectedIndex();
  if (entry < 0 || entry >= static_cast<int>(desk.entrySongNumbers.size())) return;
  if (desk.collectionPath.empty()) return;
  const int songNumber = desk.entrySongNumbers[static_cast<std::size_t>(entry)];
  int errorNumber = 0;
  bool opened = true;
  try {
    // The file is opened again for every song: it may have changed since.
    std::unique_ptr<ByteSource> collection;
    if (desk.worldCollection) {
      collection = std::make_unique<MemoryByteSource>(*desk.worldCollection);
    } else {
      try {
        collection = std::make_unique<FileBytes>(desk.collectionPath);
      } catch (const RunTimeError& error) {
        errorNumber = error.number();
        opened = false;
      }
    }
    const PlaybackWatch watch(desk, desk.forms.lblSongTime, collection ? SongSeconds(desk, songNumber) : 0);
    PlayingLine playing(desk, lblPlaying);
    if (collection) {
      ForEachSongLineInPieces(
          *collection, songNumber, [&](std::string_view piece) { playing.piece(piece); }, [&] { playing.end(); });
    }
  } catch (const PlaybackStopped&) {
    endStoppedPlayback(desk);
    return;
  }
  // The file went away or changed into something else since it was loaded.
  if (!opened) {
    const std::string name = fileNameForScreen(std::filesystem::path(desk.collectionPath).filename().string());
    messageBox(desk.app, "Can't play " + name + ": " + std::string(standardMessage(errorNumber)) + ".", "",
               MessageText::AllGlyphs);
  }
}

void testLine(NotedeskState& desk) {
  Label& lblPlaying = *desk.forms.lblPlaying;
  lblPlaying.setCaption(desk.forms.txtPlayLine->text());
  try {
    const PlaybackWatch watch(desk);
    playLine(desk, lblPlaying.caption());
  } catch (const PlaybackStopped&) {
    endStoppedPlayback(desk);
  }
}

void openCollection(NotedeskState& desk) {
  std::string path;
  ShowFrmOpen(desk.forms.frmOpen);
  if (desk.app.quitting()) return;
  if (auto handedOver = desk.handOff.take()) path = *handedOver;
  if (!path.empty()) LoadCollectionIntoList(desk, path);
}

void showClock(NotedeskState& desk) {
  if (Label* lblTime = desk.forms.frmVmu.lblTime) lblTime->setCaption(FormatTimeOfDay(desk.secondsSinceMidnight()));
}

void addMenus(NotedeskState& desk, Form& frmMain) {
  MenuBar& bar = frmMain.menuBar();
  Menu& mnuFile = bar.addMenu("mnuFile", "&File");
  MenuItem& mnuFileOpen = mnuFile.addItem("mnuFileOpen", "&Open");
  mnuFile.addItem("mnuFileBar1", "-");
  mnuFile.addItem("mnuFileSave", "&Save");
  mnuFile.addItem("mnuFileSaveAs", "Save &As...");
  mnuFile.addItem("mnuFileBar2", "-");
  MenuItem& mnuFileExit = mnuFile.addItem("mnuFileExit", "E&xit");
  bar.addMenu("mnuOptions", "&Options");
  Menu& mnuHelp = bar.addMenu("mnuHelp", "&Help");
  MenuItem& mnuHelpAbout = mnuHelp.addItem("mnuHelpAbout", "&About...");

  mnuFileOpen.onClick = [&desk] { openCollection(desk); };
  mnuFileExit.onClick = [&desk] { desk.app.quit(); };
  mnuHelpAbout.onClick = [&desk] { desk.forms.frmAbout->showModal(); };
}

template <class T>
T& addControl(Form& form, const char* name, Rect rect, int tabIndex, std::string caption = {}) {
  T& control = form.add<T>(name, rect);
  control.setTabIndex(tabIndex);
  if (!caption.empty()) control.setCaption(std::move(caption));
  return control;
}

}  // namespace

std::string FormatTimeOfDay(double secondsSinceMidnight) {
  long seconds = std::lround(secondsSinceMidnight) % kSecondsPerDay;
  if (seconds < 0) seconds += kSecondsPerDay;
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

double LocalSecondsSinceMidnight() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t whole = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&whole, &local);
  const auto fraction = now - std::chrono::system_clock::from_time_t(whole);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + std::chrono::duration<double>(fraction).count();
}

Form& BuildFrmMain(NotedeskState& desk) {
  Form& frmMain = desk.app.addForm("frmMain");
  frmMain.setCaption("Notedesk");
  frmMain.setRect({0, 0, 21, 56});
  frmMain.setBorderStyle(kBorderFixedSingle);
  frmMain.setMinButton(true);
  frmMain.setColors({0, 7});
  addMenus(desk, frmMain);

  addControl<Label>(frmMain, "lblName", {0, 0, 1, 6}, 7, "Title:");
  // Labels that show data (a title, a music line) show an "&" as typed,
  // not as an access-letter mark.
  auto& lblMusicTitle = addControl<Label>(frmMain, "lblMusicTitle", {0, 7, 1, 47}, 8);
  lblMusicTitle.setUseMnemonic(false);
  lblMusicTitle.setControlBytesAsGlyphs(true);
  auto& lstSongs = addControl<ListBox>(frmMain, "lstSongs", {1, 0, 7, 54}, 5);
  auto& cmdPlay = addControl<CommandButton>(frmMain, "cmdPlay", {8, 42, 3, 11}, 6, "&Play");
  auto& txtPlayLine = addControl<TextBox>(frmMain, "txtPlayLine", {14, 11, 3, 34}, 2);
  addControl<Label>(frmMain, "lblTester", {15, 0, 1, 11}, 4, "Test Music:");
  auto& cmdTestLine = addControl<CommandButton>(frmMain, "cmdTestLine", {14, 45, 3, 8}, 3, "&Test");
  addControl<Label>(frmMain, "lblCurrentLinePlaying", {17, 0, 1, 13}, 0, "Current line:");
  auto& lblPlaying = addControl<Label>(frmMain, "lblPlaying", {17, 14, 1, 40}, 1);
  auto& lblVolume = addControl<Label>(frmMain, "lblVolume", {9, 1, 1, 12}, 9);
  lblVolume.setUseMnemonic(false);
  auto& lblSound = addControl<Label>(frmMain, "lblSound", {9, 14, 1, 26}, 10);
  lblSound.setUseMnemonic(false);
  auto& lblSongTime = addControl<Label>(frmMain, "lblSongTime", {11, 1, 1, 16}, 11);
  auto& timerVolume = frmMain.add<Timer>("timerVolume");
  timerVolume.setIntervalMs(kVolumeShownMs);
  timerVolume.setTimerEnabled(false);
  lblPlaying.setUseMnemonic(false);
  lblPlaying.setControlBytesAsGlyphs(true);
  auto& timerUpdateTime = frmMain.add<Timer>("timerUpdateTime");
  timerUpdateTime.setIntervalMs(kClockIntervalMs);
  timerUpdateTime.setTimerEnabled(true);

  cmdPlay.onClick = [&desk] { playSelectedSong(desk); };
  lstSongs.onDoubleClick = [&cmdPlay] { cmdPlay.click(); };
  cmdTestLine.onClick = [&desk] { testLine(desk); };
  timerUpdateTime.onTimer = [&desk] {
    showClock(desk);
    showSoundTrouble(desk);
  };
  timerVolume.onTimer = [&desk] { hideVolume(desk); };
  // + and - where the focused control has no use for them (a list, a
  // button); in the test field they are typed.
  frmMain.onOtherKey = [&desk](const std::string& key) { return changeVolume(desk, key); };
  frmMain.onLoad = [&desk, &lstSongs] {
    showSoundTrouble(desk);
    lstSongs.setTag(SongCountTag(0));
    desk.forms.frmVmu.form->show();
    desk.app.setScreenFill(kScreenFill);
  };
  desk.forms.frmMain = &frmMain;
  desk.forms.lstSongs = &lstSongs;
  desk.forms.lblMusicTitle = &lblMusicTitle;
  desk.forms.lblPlaying = &lblPlaying;
  desk.forms.txtPlayLine = &txtPlayLine;
  desk.forms.lblVolume = &lblVolume;
  desk.forms.timerVolume = &timerVolume;
  desk.forms.lblSound = &lblSound;
  desk.forms.lblSongTime = &lblSongTime;
  return frmMain;
}

Form& BuildNotedesk(NotedeskState& desk) {
  Form& frmMain = BuildFrmMain(desk);
  desk.forms.frmVmu = BuildFrmVmu(desk.app);
  desk.forms.frmOpen = BuildFrmOpen(desk.app, desk.handOff);
  desk.forms.frmAbout = &BuildFrmAbout(desk.app);
  return frmMain;
}

}  // namespace melotar::notedesk
