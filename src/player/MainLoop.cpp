#include "player/MainLoop.h"

#include <algorithm>
#include <utility>

#include "common/NumberText.h"
#include "common/TunMarkers.h"
#include "platform/Keys.h"
#include "player/Meters.h"
#include "player/NotationTranslator.h"
#include "player/Widgets.h"

namespace melotar {
namespace {

constexpr int kSongTextRow = 3;
constexpr int kLineTextRow = 7;
constexpr int kMusicTextRow = 8;
constexpr int kMusicRow = kMusicTextRow + kTextRowOffset;  // screen row 11
constexpr int kStatusRowWidth = 50;
constexpr int kMusicRowWidth = 45;

// The percentage sits in the main box's title bar from row 3, column 28.
constexpr int kPercentRow = 3;
constexpr int kPercentCol = 28;
constexpr std::size_t kPercentChars = 6;

// The song grid: numbers 3 columns apart from column 55 down to 7, rows
// upward from 21.
constexpr int kGridBottomRow = 21;
constexpr int kGridRightCol = 55;
constexpr int kGridLeftCol = 7;
constexpr int kGridStepCols = 3;

constexpr int kTitleRow = 22;
constexpr std::size_t kTitleMaxChars = 39;
constexpr std::size_t kTitleCutChars = 36;

constexpr char kFullBlock = '\xDB';

// Cells left from the cursor (placed, not after a wrap) to the end of the
// screen: text longer than this would scroll the screen, which the player
// never means to do.
std::size_t CellsLeftOnScreen(const TextScreen& screen) {
  return static_cast<std::size_t>((TextScreen::kRows - screen.cursorRow()) * TextScreen::kCols +
                                  (TextScreen::kCols - screen.cursorCol() + 1));
}

void PrintWithinScreen(TextScreen& screen, std::string_view text) {
  screen.print(text.substr(0, CellsLeftOnScreen(screen)));
}

// Screen position of the n-th character (1-based) of text written from
// (row, col), following its wrap at column 80; false when it is off screen.
bool WrappedPosition(int row, int col, std::int64_t n, int& outRow, int& outCol) {
  const std::int64_t offset = static_cast<std::int64_t>(col - 1) + (n - 1);
  const std::int64_t r = row + offset / TextScreen::kCols;
  if (r > TextScreen::kRows) return false;
  outRow = static_cast<int>(r);
  outCol = static_cast<int>(offset % TextScreen::kCols) + 1;
  return true;
}

}  // namespace

std::string LatestWaitingKey(KeySource& source) {
  std::string latest;
  bool escapeSeen = false;
  for (std::string key = source.readKey(); !key.empty(); key = source.readKey()) {
    escapeSeen = escapeSeen || key == keys::kEsc;
    latest = std::move(key);
  }
  return escapeSeen ? std::string(keys::kEsc) : latest;
}

void GoToSongStart(PlayerState& state, std::int32_t song) {
  const std::int32_t start = state.library.songStartLine(song);
  if (start > 0) state.library.GotoLine(start);
}

std::string ReadMusicLine(PlayerState& state) {
  if (state.library.songStartLine(state.currentSong) <= 0 || state.library.AtEnd()) {
    return std::string(tun::kSongEndsLine);
  }
  return state.library.ReadLine();
}

int ProgressDivisor(std::int32_t songLength) {
  // One bar cell per d lines: the longer the song, the more lines a cell.
  constexpr struct {
    std::int32_t aboveLines;
    int divisor;
  } kSteps[] = {{20, 2}, {80, 4}, {120, 6}, {160, 8}, {200, 10}, {240, 12}, {280, 14}, {320, 16}};
  int divisor = 1;
  for (const auto& step : kSteps) {
    if (songLength > step.aboveLines) divisor = step.divisor;
  }
  return divisor;
}

std::string ProgressPercentText(std::int32_t doneLines, std::int32_t songLength) {
  if (songLength == 0) return numberText(0);
  const double percent = static_cast<double>(doneLines) / static_cast<double>(songLength) * 100.0;
  return numberText(percent).substr(0, kPercentChars);
}

void ShowSongRowAndProgress(PlayerState& state, TextScreen& screen) {
  const SongLibrary& library = state.library;
  const std::int32_t song = state.currentSong;
  ShowTextRow(screen, kSongTextRow, std::string(kStatusRowWidth, ' '));
  ShowTextRow(screen, kSongTextRow, "Song" + numberText(song) + " of" + numberText(library.songCount()) + "  ");

  screen.setColor(15, 0);
  const std::int32_t length = library.songLength(song);
  const std::int32_t start = library.songStartLine(song);
  const std::int32_t done = library.lineCounter() - start;
  const std::int32_t left = start + length - library.lineCounter();
  const int divisor = ProgressDivisor(length);
  // The bar may run past the box (long songs) but never past the screen.
  const std::size_t room = CellsLeftOnScreen(screen);
  const std::size_t doneCells = std::min(room, static_cast<std::size_t>(std::max(0, done / divisor)));
  const std::size_t leftCells = std::min(room - doneCells, static_cast<std::size_t>(std::max(0, left / divisor)));
  screen.print(std::string(doneCells, kFullBlock));
  screen.print(std::string(leftCells, ' '));

  screen.setColor(15, 1);
  screen.locate(kPercentRow, kPercentCol);
  screen.printLine("-" + std::string(15, ' '));
  screen.locate(kPercentRow, kPercentCol);
  screen.print("-");
  screen.setColor(14, 1);
  screen.print(ProgressPercentText(done, length));
  screen.printLine("%");
}

void ShowLineRows(PlayerState& state, TextScreen& screen) {
  const std::int32_t lineInSong = state.library.lineCounter() - state.library.songStartLine(state.currentSong);
  ShowTextRow(screen, kLineTextRow,
              "Line:" + numberText(lineInSong) + "  Octave:" + numberText(state.octaveCounter) +
                  "  Speed:" + numberText(state.noteLengthValue) + "   ");
  ShowTextRow(screen, kMusicTextRow, std::string(kMusicRowWidth, ' '));

  const std::string& line = state.currentMusicLine;
  const std::int32_t position = state.symbolPosition;
  switch (state.playMode) {
    case PlayMode::Pause:
      screen.locate(kMusicRow, kTextColumn);
      screen.setColor(16, 7);  // blinking black
      PrintWithinScreen(screen, line);
      break;
    case PlayMode::Play: {
      screen.setColor(0, 7);
      screen.locate(kMusicRow, kTextColumn);
      PrintWithinScreen(screen, line);
      screen.locate(kMusicRow, kTextColumn);
      screen.setColor(8, 7);
      const std::size_t played = static_cast<std::size_t>(std::max<std::int32_t>(0, position - 1));
      PrintWithinScreen(screen, std::string_view(line).substr(0, std::min(played, line.size())));
      if (position >= 2 && static_cast<std::size_t>(position - 2) < line.size()) {
        // The symbol just played, in white; a line longer than the row wraps
        // and the mark follows it.
        int row = 0;
        int col = 0;
        if (WrappedPosition(kMusicRow, kTextColumn, position - 1, row, col)) {
          screen.locate(row, col);
          screen.setColor(15, 7);
          screen.print(std::string_view(line).substr(static_cast<std::size_t>(position - 2), 1));
        }
      }
      break;
    }
    case PlayMode::Stop: break;
  }
}

void DrawSongGrid(PlayerState& state, TextScreen& screen) {
  int row = kGridBottomRow;
  int col = kGridRightCol;
  for (std::int32_t k = state.library.songCount(); k >= 1; --k) {
    // Rows above the screen are left out; a collection that long covers the
    // main box with numbers anyway.
    if (row >= 1) {
      screen.setColor(k == state.currentSong ? 15 : 8, 7);
      screen.locate(row, col);
      screen.print(numberText(k) + " ");
    }
    col -= kGridStepCols;
    if (col < kGridLeftCol) {
      --row;
      col = kGridRightCol;
    }
  }
}

void DrawSongTitleRow(PlayerState& state, TextScreen& screen) {
  // The title's own cells, columns 19 to 57, so that no character of a
  // longer earlier title stays behind a shorter or empty one.
  screen.locate(kTitleRow, 19);
  screen.print(std::string(kTitleMaxChars, ' '));
  screen.setColor(0, 7);
  screen.locate(kTitleRow, 7);
  screen.print("Song Title: ");
  const std::string& title = state.library.songTitle(state.currentSong);
  screen.print(title.size() > kTitleMaxChars ? title.substr(0, kTitleCutChars) + "..." : title);
}

LoopExit LineLoop::Run(std::int64_t maxPasses) {
  passLimit_ = maxPasses >= kNoLimit - passCount_ ? kNoLimit : passCount_ + maxPasses;
  for (;;) {
    if (!inLine_) {
      LoopExit exit = LoopExit::PassLimit;
      if (!StartLine(exit)) return exit;
    }
    while (state_.symbolPosition <= lineLength_) {
      if (BudgetSpent()) return LoopExit::PassLimit;
      const PassEnd end = RunPass();
      ++passCount_;
      if (IsEnd(end)) return ExitOf(end);
      if (end == PassEnd::NextLine) break;
      ++state_.symbolPosition;
    }
    state_.currentMusicLine = ReadMusicLine(state_);
    inLine_ = false;
  }
}

bool LineLoop::StartLine(LoopExit& exit) {
  if (!HandleSongEnds(exit)) return false;
  TextScreen& screen = io_.screen;
  DrawSongGrid(state_, screen);

  screen.setColor(7);
  StartMusicLine(state_, io_.tone);

  DrawSongTitleRow(state_, screen);
  // A key kept by an earlier line that had no symbols waits on, unless a
  // newer one came.
  if (std::string latest = LatestWaitingKey(io_.terminal); !latest.empty() && keptKey_ != keys::kEsc) {
    keptKey_ = std::move(latest);
  }
  songEndsWithoutMusic_ = 0;
  lineLength_ = static_cast<std::int32_t>(state_.currentMusicLine.size());
  state_.symbolPosition = 1;
  inLine_ = true;
  return true;
}

bool LineLoop::HandleSongEnds(LoopExit& exit) {
  const auto atSongEnd = [this] { return state_.currentMusicLine.find(tun::kSongEndsMarker) != std::string::npos; };
  // Every song end that finds no music behind it gets an idle pass, so keys
  // are read between empty (or vanished) songs instead of only after a whole
  // round of them, while their rests pile up unheard.
  const auto emptyLimit = [] { return 1; };
  while (atSongEnd()) {
    // Stop before the next song end when it would need an idle pass the
    // budget has no room for, so the screen stays as the last pass drew it.
    if (songEndsWithoutMusic_ >= emptyLimit() && BudgetSpent()) {
      exit = LoopExit::PassLimit;
      return false;
    }
    ++songEndsWithoutMusic_;
    const std::int32_t songCount = state_.library.songCount();
    if (state_.repeatMode == RepeatMode::All) {
      ++state_.currentSong;
      // The rest parts songs that sounded; a run of empty songs gets one, not
      // one each to wait through before the next music.
      if (songEndsWithoutMusic_ == 1) io_.tone.playMusic(kSongGapRest);
    }
    if (state_.currentSong > songCount) state_.currentSong = 1;
    ClearSongRow(io_.screen);
    GoToSongStart(state_, state_.currentSong);
    state_.currentMusicLine = ReadMusicLine(state_);

    if (atSongEnd() && songEndsWithoutMusic_ >= emptyLimit()) {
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
        state_.currentMusicLine = ReadMusicLine(state_);
      }
    }
  }
  return true;
}

LineLoop::PassEnd LineLoop::ReadAndDispatchKey() {
  const PlayMode modeBefore = state_.playMode;
  const std::int32_t songBefore = state_.currentSong;
  io_.present();
  const std::string key = UpperCaseKey(keptKey_.empty() ? io_.terminal.readKey() : std::exchange(keptKey_, {}));
  switch (DispatchCommand(key, state_, io_)) {
    case CommandOutcome::Quit: return PassEnd::Quit;
    case CommandOutcome::Restart: return PassEnd::Restart;
    case CommandOutcome::NextLine: return PassEnd::NextLine;
    case CommandOutcome::Continue: break;
  }
  if (state_.playMode != modeBefore) {
    DrawButtonBar(io_.screen, PlayerButtonLabels(), static_cast<int>(state_.playMode));
  }
  if (state_.currentSong != songBefore) {
    GoToSongStart(state_, state_.currentSong);
    return PassEnd::NextLine;
  }
  return PassEnd::Continue;
}

LineLoop::PassEnd LineLoop::RunPass() {
  if (state_.playMode == PlayMode::Stop) {
    state_.symbolPosition = 1;
  } else if (state_.playMode == PlayMode::Pause && state_.symbolPosition != 1) {
    --state_.symbolPosition;
  }
  ShowSongRowAndProgress(state_, io_.screen);
  ShowLineRows(state_, io_.screen);
  const PassEnd end = ReadAndDispatchKey();
  if (end != PassEnd::Continue) return end;
  UpdateMeters(state_, io_.screen);
  PlayOrIdle();
  return PassEnd::Continue;
}

LineLoop::PassEnd LineLoop::RunIdlePass() {
  ShowSongRowAndProgress(state_, io_.screen);
  // No music line to show: the song-end marker is not music.
  const PlayMode mode = state_.playMode;
  state_.playMode = PlayMode::Stop;
  ShowLineRows(state_, io_.screen);
  state_.playMode = mode;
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
      io_.present();
    };
    PlaySymbol(state_, io_.tone, state_.currentMusicLine, state_.symbolPosition, redraw);
  } else {
    // One silent clock tick paces the loop while nothing plays.
    IdleTick();
  }
}

}  // namespace melotar
