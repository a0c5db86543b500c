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
#include "notedesk/SongTime.h"
#include "notedesk/Studio.h"
#include "notedesk/frmAbout.h"
#include "notedesk/frmOpen.h"
#include "notedesk/frmVmu.h"
#include "platform/LocalTime.h"
#include "platform/TextFile.h"
#include "sound/ToneOutput.h"
#include "terminal/Keys.h"

namespace melotar::studio {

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
bool changeVolume(Studio& studio, std::string_view key) {
  if (key == "+" || key == "=") {
    studio.volume.raise();
  } else if (key == "-") {
    studio.volume.lower();
  } else {
    return false;
  }
  studio.forms.lblVolume->setCaption("Volume " + std::to_string(studio.volume.percent()) + "%");
  studio.forms.timerVolume->setTimerEnabled(true);
  return true;
}

// The sound trouble under the list, as it is now.
void showSoundTrouble(Studio& studio) {
  if (!studio.soundTrouble || studio.forms.lblSound == nullptr) return;
  const std::string trouble = studio.soundTrouble();
  if (studio.forms.lblSound->caption() != trouble) studio.forms.lblSound->setCaption(trouble);
}

void hideVolume(Studio& studio) {
  studio.forms.timerVolume->setTimerEnabled(false);
  studio.forms.lblVolume->setCaption("");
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
  explicit PlaybackWatch(Studio& studio, Label* songTime = nullptr, double totalSeconds = 0)
      : studio_(studio), songTime_(songTime), totalSeconds_(totalSeconds), startedAt_(studio.tones.now()) {
    studio_.tones.setWaitWatch([this] { look(); }, kPlaybackWatchInterval);
    showTime();
  }
  ~PlaybackWatch() {
    studio_.tones.setWaitWatch({}, kPlaybackWatchInterval);
    showTime();
  }
  PlaybackWatch(const PlaybackWatch&) = delete;
  PlaybackWatch& operator=(const PlaybackWatch&) = delete;

 private:
  void look() {
    bool stop = false;
    studio_.app.takeInputWhileBusy([&](const InputEvent& event) {
      if (event.kind != InputEvent::Kind::Key) return false;
      if (event.key == keys::kEsc && !stop) {
        stop = true;
        return true;
      }
      return changeVolume(studio_, event.key);
    });
    // The timer cannot fire while the song holds the event loop.
    const Timer& timerVolume = *studio_.forms.timerVolume;
    if (timerVolume.running() && timerVolume.dueAt() <= studio_.app.now()) hideVolume(studio_);
    showSoundTrouble(studio_);
    showTime();
    if (stop) throw PlaybackStopped{};
  }

  // Redrawn only when the second it shows changes.
  void showTime() {
    if (songTime_ == nullptr) return;
    const double seconds = std::chrono::duration<double>(studio_.tones.now() - startedAt_).count();
    std::string text = "Time " + MinutesAndSeconds(seconds);
    if (totalSeconds_ > 0) text += " / " + MinutesAndSeconds(totalSeconds_);
    if (songTime_->caption() != text) songTime_->setCaption(text);
  }

  Studio& studio_;
  Label* songTime_;
  double totalSeconds_;
  std::chrono::microseconds startedAt_;
};

// After Esc: the queue emptied and silent, the bars down, the line gone.
void endStoppedPlayback(Studio& studio) {
  studio.tones.playTone(0, 0.0f);
  ClearVmu(studio.app, studio.forms.frmVmu);
  studio.forms.lblPlaying->setCaption("");
}

// Plays one line, showing nothing else. A string the tone output refuses
// (an illegal function call) ends the line there and the next line plays;
// any other run-time error goes on to the caller.
void playLine(Studio& studio, std::string_view line) {
  VmuStriker striker(studio.app, studio.forms.frmVmu);
  try {
    PlayMusicLine(line, studio.tones, striker);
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
  PlayingLine(Studio& studio, Label& lblPlaying) : studio_(studio), lblPlaying_(lblPlaying) {}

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
    player_.emplace(studio_.tones, striker_);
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

  Studio& studio_;
  Label& lblPlaying_;
  VmuStriker striker_{studio_.app, studio_.forms.frmVmu};
  std::optional<MusicLinePlayer> player_;
  std::string start_;
  bool started_ = false;
  bool refused_ = false;
};

// How long the song plays, read from its own opening of the collection; 0
// when the file cannot be read again.
double SongSeconds(const Studio& studio, int songNumber) {
  try {
    if (studio.worldCollection) {
      MemoryByteSource bytes(*studio.worldCollection);
      return StudioSongSeconds(bytes, songNumber);
    }
    FileBytes file(studio.collectionPath);
    return StudioSongSeconds(file, songNumber);
  } catch (const RunTimeError&) {
    return 0;
  }
}

void playSelectedSong(Studio& studio) {
  const ListBox& lstSongs = *studio.forms.lstSongs;
  Label& lblPlaying = *studio.forms.lblPlaying;
  const int entry = lstSongs.selectedIndex();
  if (entry < 0 || entry >= static_cast<int>(studio.entrySongNumbers.size())) return;
  if (studio.collectionPath.empty()) return;
  const int songNumber = studio.entrySongNumbers[static_cast<std::size_t>(entry)];
  int errorNumber = 0;
  bool opened = true;
  try {
    // The file is opened again for every song: it may have changed since.
    std::unique_ptr<ByteSource> collection;
    if (studio.worldCollection) {
      collection = std::make_unique<MemoryByteSource>(*studio.worldCollection);
    } else {
      try {
        collection = std::make_unique<FileBytes>(studio.collectionPath);
      } catch (const RunTimeError& error) {
        errorNumber = error.number();
        opened = false;
      }
    }
    const PlaybackWatch watch(studio, studio.forms.lblSongTime, collection ? SongSeconds(studio, songNumber) : 0);
    PlayingLine playing(studio, lblPlaying);
    if (collection) {
      ForEachSongLineInPieces(
          *collection, songNumber, [&](std::string_view piece) { playing.piece(piece); }, [&] { playing.end(); });
    }
  } catch (const PlaybackStopped&) {
    endStoppedPlayback(studio);
    return;
  }
  // The file went away or changed into something else since it was loaded.
  if (!opened) {
    const std::string name = fileNameForScreen(std::filesystem::path(studio.collectionPath).filename().string());
    messageBox(studio.app, "Can't play " + name + ": " + std::string(standardMessage(errorNumber)) + ".", "",
               MessageText::AllGlyphs);
  }
}

void testLine(Studio& studio) {
  Label& lblPlaying = *studio.forms.lblPlaying;
  lblPlaying.setCaption(studio.forms.txtPlayLine->text());
  try {
    const PlaybackWatch watch(studio);
    playLine(studio, lblPlaying.caption());
  } catch (const PlaybackStopped&) {
    endStoppedPlayback(studio);
  }
}

void openCollection(Studio& studio) {
  std::string path;
  ShowFrmOpen(studio.forms.frmOpen);
  if (studio.app.quitting()) return;
  if (auto handedOver = studio.handOff.take()) path = *handedOver;
  if (!path.empty()) LoadCollectionIntoList(studio, path);
}

void showClock(Studio& studio) {
  if (Label* lblTime = studio.forms.frmVmu.lblTime) lblTime->setCaption(FormatTimeOfDay(studio.secondsSinceMidnight()));
}

void addMenus(Studio& studio, Form& frmMain) {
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

  mnuFileOpen.onClick = [&studio] { openCollection(studio); };
  mnuFileExit.onClick = [&studio] { studio.app.quit(); };
  mnuHelpAbout.onClick = [&studio] { studio.forms.frmAbout->showModal(); };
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

Form& BuildFrmMain(Studio& studio) {
  Form& frmMain = studio.app.addForm("frmMain");
  frmMain.setCaption("Notedesk");
  frmMain.setRect({0, 0, 21, 56});
  frmMain.setBorderStyle(kBorderFixedSingle);
  frmMain.setMinButton(true);
  frmMain.setColors({0, 7});
  addMenus(studio, frmMain);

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

  cmdPlay.onClick = [&studio] { playSelectedSong(studio); };
  lstSongs.onDoubleClick = [&cmdPlay] { cmdPlay.click(); };
  cmdTestLine.onClick = [&studio] { testLine(studio); };
  timerUpdateTime.onTimer = [&studio] {
    showClock(studio);
    showSoundTrouble(studio);
  };
  timerVolume.onTimer = [&studio] { hideVolume(studio); };
  // + and - where the focused control has no use for them (a list, a
  // button); in the test field they are typed.
  frmMain.onOtherKey = [&studio](const std::string& key) { return changeVolume(studio, key); };
  frmMain.onLoad = [&studio, &lstSongs] {
    showSoundTrouble(studio);
    lstSongs.setTag(SongCountTag(0));
    studio.forms.frmVmu.form->show();
    studio.app.setScreenFill(kScreenFill);
  };
  studio.forms.frmMain = &frmMain;
  studio.forms.lstSongs = &lstSongs;
  studio.forms.lblMusicTitle = &lblMusicTitle;
  studio.forms.lblPlaying = &lblPlaying;
  studio.forms.txtPlayLine = &txtPlayLine;
  studio.forms.lblVolume = &lblVolume;
  studio.forms.timerVolume = &timerVolume;
  studio.forms.lblSound = &lblSound;
  studio.forms.lblSongTime = &lblSongTime;
  return frmMain;
}

Form& BuildNotedesk(Studio& studio) {
  Form& frmMain = BuildFrmMain(studio);
  studio.forms.frmVmu = BuildFrmVmu(studio.app);
  studio.forms.frmOpen = BuildFrmOpen(studio.app, studio.handOff);
  studio.forms.frmAbout = &BuildFrmAbout(studio.app);
  return frmMain;
}

}  // namespace melotar::studio
