#include "jukebox/MainLoop.h"

#include <algorithm>
#include <utility>

#include "common/TunMarkers.h"
#include "jukebox/Meters.h"
#include "jukebox/PlayerMouse.h"
#include "jukebox/Shuffle.h"
#include "jukebox/SongScreen.h"
#include "jukebox/SongTimes.h"
#include "jukebox/Widgets.h"
#include "music/NotationTranslator.h"
#include "music/SongNavigation.h"
#include "sound/TimerClock.h"
#include "terminal/Keys.h"

namespace melotar {
namespace {

// Every song end that finds no music behind it gets an idle pass, so keys
// are read between empty (or vanished) songs instead of only after a whole
// round of them, while their rests pile up unheard.
constexpr std::int32_t kSongEndsBeforeIdlePass = 1;

}  // namespace

std::vector<std::string> KeysKeptAtLineStart(std::vector<std::string> pressed) {
  const auto prompt =
      std::find_if(pressed.begin(), pressed.end(), [](const std::string& key) { return OpensNamingPrompt(key); });
  std::vector<std::string> kept;
  if (prompt != pressed.begin()) {
    const bool escapeSeen = std::find(pressed.begin(), prompt, keys::kEsc) != prompt;
    kept.push_back(escapeSeen ? std::string(keys::kEsc) : *std::prev(prompt));
  }
  kept.insert(kept.end(), std::make_move_iterator(prompt), std::make_move_iterator(pressed.end()));
  return kept;
}

LineLoop::LineLoop(JukeboxState& state, JukeboxIo& io) : state_(state), io_(io) {
  // Clicks on the button bar and the song numbers act as their keys.
  io_.clickKey = [&state](const MouseClick& click) { return PlayerClickKey(state, click); };
}

LineLoop::~LineLoop() { io_.clickKey = nullptr; }

LoopExit LineLoop::Run(std::int64_t maxPasses) {
  passLimit_ = maxPasses >= kNoLimit - passCount_ ? kNoLimit : passCount_ + maxPasses;
  for (;;) {
    if (!inLine_) {
      LoopExit exit = LoopExit::PassLimit;
      if (!StartLine(exit)) return exit;
    }
    while (LineGoesOn()) {
      if (BudgetSpent()) return LoopExit::PassLimit;
      const PassEnd end = RunPass();
      ++passCount_;
      if (IsEnd(end)) return ExitOf(end);
      if (end == PassEnd::NextLine) break;
      ++state_.symbolPosition;
    }
    state_.currentMusicLine = ReadMusicLine(state_, state_.currentMusicLinePlace);
    inLine_ = false;
  }
}

bool LineLoop::LineGoesOn() {
  // A line longer than the window is read on as it plays.
  FollowMusicLine(state_, state_.currentMusicLine, state_.currentMusicLinePlace, state_.symbolPosition);
  if (!state_.currentMusicLinePlace.toTheEnd || state_.currentMusicLinePlace.offset > 0) {
    lineLength_ = static_cast<std::int32_t>(state_.currentMusicLine.size());
  }
  return state_.symbolPosition <= lineLength_;
}

bool LineLoop::StartLine(LoopExit& exit) {
  const std::int32_t songBefore = state_.currentSong;
  if (!HandleSongEnds(exit)) return false;
  TextScreen& screen = io_.screen;
  DrawSongGrid(state_, screen);

  screen.setColor(7);
  StartMusicLine(state_, io_.tone);
  lineStartPlayed_ = std::chrono::microseconds(0);
  lastPassAt_ = io_.tone.now();

  DrawSongTitleRow(state_, screen);
  TakeKeysAtLineStart(songBefore);
  songEndsWithoutMusic_ = 0;
  lineLength_ = static_cast<std::int32_t>(state_.currentMusicLine.size());
  state_.symbolPosition = 1;
  inLine_ = true;
  return true;
}

void LineLoop::TakeKeysAtLineStart(std::int32_t songBefore) {
  if (std::exchange(lineCutShort_, false)) {
    keptAtLineStart_ = 0;
    io_.takeWaitingKeys();
    return;
  }
  std::vector<std::string> pressed;
  // What a line start just before kept, with no pass since to act on it, is
  // weighed again with the newer keys.
  for (; keptAtLineStart_ > 0 && !io_.typedAhead.empty(); --keptAtLineStart_) {
    pressed.insert(pressed.begin(), std::move(io_.typedAhead.back()));
    io_.typedAhead.pop_back();
  }
  keptAtLineStart_ = 0;
  // The line start waited for the last note to end (the rest between songs
  // starts then), so the keys waiting now were pressed while the song before
  // played: an N names that one, whichever is current when its prompt opens.
  const bool songChanged = songBefore != state_.currentSong;
  for (std::string key = io_.readWaitingKey(); !key.empty(); key = io_.readWaitingKey()) {
    pressed.push_back(songChanged && UpperCaseKey(key) == "N" ? NameSongKey(songBefore) : std::move(key));
  }
  for (std::string& key : KeysKeptAtLineStart(std::move(pressed))) {
    io_.typedAhead.push_back(std::move(key));
    ++keptAtLineStart_;
  }
}

bool LineLoop::HandleSongEnds(LoopExit& exit) {
  const auto atSongEnd = [this] { return state_.currentMusicLine.find(tun::kSongEndsMarker) != std::string::npos; };
  while (atSongEnd()) {
    // Stop before the next song end when it would need an idle pass the
    // budget has no room for, so the screen stays as the last pass drew it.
    if (songEndsWithoutMusic_ >= kSongEndsBeforeIdlePass && BudgetSpent()) {
      exit = LoopExit::PassLimit;
      return false;
    }
    ++songEndsWithoutMusic_;
    const std::int32_t songCount = state_.library.songCount();
    if (state_.repeatMode == RepeatMode::All) {
      state_.currentSong = state_.shuffle ? NextShuffledSong(state_) : state_.currentSong + 1;
      // The rest parts songs that sounded; a run of empty songs gets one, not
      // one each to wait through before the next music.
      if (songEndsWithoutMusic_ == 1) io_.tone.playMusic(kSongGapRest);
    }
    if (state_.currentSong > songCount) state_.currentSong = 1;
    ClearSongRow(io_.screen);
    GoToSongStart(state_, state_.currentSong);
    state_.currentMusicLine = ReadMusicLine(state_, state_.currentMusicLinePlace);

    if (atSongEnd() && songEndsWithoutMusic_ >= kSongEndsBeforeIdlePass) {
      // Nothing but empty songs in sight: keep reading keys at the pace of
      // one silent clock tick, as Stop does.
      if (BudgetSpent()) {
        exit = LoopExit::PassLimit;
        return false;
      }
      const PassEnd end = RunIdlePass();
      ++passCount_;
      if (IsEnd(end)) {
        exit = ExitOf(end);
        return false;
      }
      if (end == PassEnd::NextLine) {
        songEndsWithoutMusic_ = 0;
        state_.currentMusicLine = ReadMusicLine(state_, state_.currentMusicLinePlace);
      }
    }
  }
  return true;
}

LineLoop::PassEnd LineLoop::ReadAndDispatchKey() {
  const PlayMode modeBefore = state_.playMode;
  const std::int32_t songBefore = state_.currentSong;
  io_.hideVolumeWhenDue();
  io_.present();
  // Every key waiting now was pressed before this pass: each will act in
  // turn, one a pass, whatever becomes of the line.
  io_.takeWaitingKeys();
  keptAtLineStart_ = 0;
  std::string key;
  if (!io_.typedAhead.empty()) {
    key = UpperCaseKey(io_.typedAhead.front());
    io_.typedAhead.pop_front();
  }
  switch (DispatchCommand(key, state_, io_)) {
    case CommandOutcome::Quit: return PassEnd::Quit;
    case CommandOutcome::Restart: return PassEnd::Restart;
    case CommandOutcome::NextLine: lineCutShort_ = true; return PassEnd::NextLine;
    case CommandOutcome::Continue: break;
  }
  if (state_.playMode != modeBefore) {
    DrawButtonBar(io_.screen, PlayerButtonLabels(), static_cast<int>(state_.playMode));
  }
  if (state_.currentSong != songBefore) {
    GoToSongStart(state_, state_.currentSong);
    lineCutShort_ = true;
    return PassEnd::NextLine;
  }
  return PassEnd::Continue;
}

double LineLoop::ElapsedSeconds() const {
  const std::int32_t lineInSong = state_.library.lineCounter() - state_.library.songStartLine(state_.currentSong);
  const std::vector<std::int64_t>& ends = SongLineEndTicks(state_, state_.currentSong);
  const auto index = static_cast<std::size_t>(std::max(lineInSong - 1, 0));
  if (index >= ends.size()) return 0;
  const std::int64_t before = index == 0 ? 0 : ends[index - 1];
  const double inLine = std::chrono::duration<double>(lineStartPlayed_).count();
  const double lineSeconds = static_cast<double>(ends[index] - before) * kPlaybackTickSeconds;
  return static_cast<double>(before) * kPlaybackTickSeconds + std::clamp(inLine, 0.0, lineSeconds);
}

LineLoop::PassEnd LineLoop::RunPass() {
  if (state_.playMode == PlayMode::Stop) {
    state_.symbolPosition = 1;
    RewindMusicLine(state_, state_.currentMusicLine, state_.currentMusicLinePlace);
  } else if (state_.playMode == PlayMode::Pause && state_.symbolPosition != 1) {
    --state_.symbolPosition;
  }
  ShowSongRowAndProgress(state_, io_.screen);
  const std::chrono::microseconds now = io_.tone.now();
  if (state_.playMode == PlayMode::Play) lineStartPlayed_ += now - lastPassAt_;
  lastPassAt_ = now;
  if (const std::vector<std::int64_t>& ends = SongLineEndTicks(state_, state_.currentSong); !ends.empty()) {
    const double total = static_cast<double>(ends.back()) * kPlaybackTickSeconds;
    ShowTimeRow(io_.screen, state_.playMode == PlayMode::Stop ? 0.0 : ElapsedSeconds(), total);
  }
  ShowLineRows(state_, io_.screen);
  const PassEnd end = ReadAndDispatchKey();
  if (end != PassEnd::Continue) return end;
  UpdateMeters(state_, io_.screen);
  PlayOrIdle();
  return PassEnd::Continue;
}

LineLoop::PassEnd LineLoop::RunIdlePass() {
  ShowSongRowAndProgress(state_, io_.screen);
  ShowLineRowsWithoutMusic(state_, io_.screen);
  const PassEnd end = ReadAndDispatchKey();
  if (end != PassEnd::Continue) return end;
  UpdateMeters(state_, io_.screen);
  IdleTick();
  return PassEnd::Continue;
}

void LineLoop::IdleTick() {
  // Queues its silence only once what is queued has started, waiting at most
  // one tick: idle passes keep their pace and never leave a backlog that the
  // next music would wait behind.
  if (io_.tone.waitForNoPendingNotes(kIdleTick)) io_.tone.playTone(0, 1.0f);
}

void LineLoop::PlayOrIdle() {
  if (state_.playMode == PlayMode::Play) {
    const MeterRedraw redraw = [this] {
      UpdateMeters(state_, io_.screen);
      io_.hideVolumeWhenDue();
      io_.present();
    };
    PlaySymbol(state_, io_.tone, state_.currentMusicLine, state_.symbolPosition, redraw);
  } else {
    // One silent clock tick paces the loop while nothing plays.
    IdleTick();
  }
}

}  // namespace melotar
