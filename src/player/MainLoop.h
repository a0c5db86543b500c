#pragma once
// The player's line loop: walks the music lines of the current song, moves on
// at song ends, and runs one pass per symbol (status rows, one key, meters,
// one symbol). Resumable, so a test can run a number of passes, look at the
// screen, press a key and go on.
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "player/Commands.h"
#include "player/PlayerIo.h"
#include "player/PlayerState.h"

namespace melotar {

// The half-note rest between songs in Repeat All.
inline constexpr std::string_view kSongGapRest = "p2";
// The pace of a pass that plays nothing: one clock tick (22 / 400 s).
inline constexpr std::chrono::microseconds kIdleTick{55000};

// Positions the collection so that the next ReadMusicLine returns the first
// line of `song`. A song without a start marker has no lines.
void GoToSongStart(PlayerState& state, std::int32_t song);

// The next music line of the current song. The end of the file, and a song
// without a start marker, read as "; $SONG ENDS", so the last song of a file
// ends like any other.
std::string ReadMusicLine(PlayerState& state);

// Takes every key waiting and gives the latest, or Escape when one of them
// was Escape ("" when none waited): a single press made while a line ended is
// kept, a held key does not pile up, and a wish to quit is never dropped.
std::string LatestWaitingKey(KeySource& source);

// The percentage of the song done as the title bar shows it: the number's
// text cut to its first six characters. A song of length 0 shows 0.
std::string ProgressPercentText(std::int32_t doneLines, std::int32_t songLength);

// Divisor of the progress bar: one bar cell per this many lines.
int ProgressDivisor(std::int32_t songLength);

// Text row 3 and the progress display (bar, title-bar percentage).
void ShowSongRowAndProgress(PlayerState& state, TextScreen& screen);
// Text row 7 ("Line:", "Octave:", "Speed:") and text row 8 (the music line in
// the colours of the play mode).
void ShowLineRows(PlayerState& state, TextScreen& screen);
// The song numbers, 17 to a row upward from row 21, the current one white.
void DrawSongGrid(PlayerState& state, TextScreen& screen);
// "Song Title: " and the current song's title on row 22.
void DrawSongTitleRow(PlayerState& state, TextScreen& screen);

enum class LoopExit {
  Quit,       // Escape
  Restart,    // Load
  PassLimit,  // the passes asked for have run; Run may be called again
};

class LineLoop {
 public:
  static constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();

  // Expects the state as the start-up leaves it: the first music line of the
  // current song read.
  LineLoop(PlayerState& state, PlayerIo& io) : state_(state), io_(io) {}

  // Runs the loop until a command ends or restarts the program, or until
  // `maxPasses` more passes have run.
  LoopExit Run(std::int64_t maxPasses = kNoLimit);

  std::int64_t passCount() const { return passCount_; }

 private:
  enum class PassEnd { Continue, NextLine, Quit, Restart };

  // Starts the current music line: moves on past song ends, draws the song
  // grid and title row, resets the notation state and takes the line's
  // length; false when the pass budget ran out or a command ended the
  // program (then `exit` says which).
  bool StartLine(LoopExit& exit);
  bool HandleSongEnds(LoopExit& exit);
  PassEnd RunPass();
  PassEnd RunIdlePass();
  PassEnd ReadAndDispatchKey();
  void PlayOrIdle();
  void IdleTick();
  bool BudgetSpent() const { return passCount_ >= passLimit_; }
  static bool IsEnd(PassEnd end) { return end == PassEnd::Quit || end == PassEnd::Restart; }
  static LoopExit ExitOf(PassEnd end) { return end == PassEnd::Quit ? LoopExit::Quit : LoopExit::Restart; }

  PlayerState& state_;
  PlayerIo& io_;
  bool inLine_ = false;          // StartLine done for the current line
  std::int32_t lineLength_ = 0;  // taken once when the line starts
  // The key kept at the line start, handed to the line's first pass.
  std::string keptKey_;
  // Song ends met since a music line last started; past the number of songs
  // (one in Repeat One) every song is empty, and the loop idles reading keys.
  std::int32_t songEndsWithoutMusic_ = 0;
  std::int64_t passCount_ = 0;
  std::int64_t passLimit_ = kNoLimit;
};

}  // namespace melotar
