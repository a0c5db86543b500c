#pragma once
// The player's line loop: walks the music lines of the current song, moves on
// at song ends, and runs one pass per symbol (status rows, one key, meters,
// one symbol). Resumable, so a test can run a number of passes, look at the
// screen, press a key and go on.
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

#include "jukebox/Commands.h"
#include "jukebox/JukeboxIo.h"
#include "jukebox/JukeboxState.h"

namespace melotar {

// The pace of a pass that plays nothing: one clock tick (22 / 400 s).
inline constexpr std::chrono::microseconds kIdleTick{55000};

// Of the keys pressed while a line's last symbol or the rest between songs
// sounded (oldest first), the ones that act when the next line starts: the
// latest, or Escape when one of them was Escape, so a single press is kept, a
// held key does not pile up and a wish to quit is never dropped; and a key
// that opens a prompt (N) with every key typed after it, for the prompt.
std::vector<std::string> KeysKeptAtLineStart(std::vector<std::string> pressed);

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
  LineLoop(JukeboxState& state, JukeboxIo& io);
  ~LineLoop();
  LineLoop(const LineLoop&) = delete;
  LineLoop& operator=(const LineLoop&) = delete;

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
  // Takes the keys that waited while the line before ended: all of them in
  // order when a command cut that line short, else by KeysKeptAtLineStart,
  // an N as NameSongKey(songBefore) when a song end has passed since.
  void TakeKeysAtLineStart(std::int32_t songBefore);
  bool HandleSongEnds(LoopExit& exit);
  PassEnd RunPass();
  PassEnd RunIdlePass();
  PassEnd ReadAndDispatchKey();
  void PlayOrIdle();
  void IdleTick();
  bool BudgetSpent() const { return passCount_ >= passLimit_; }
  static bool IsEnd(PassEnd end) { return end == PassEnd::Quit || end == PassEnd::Restart; }
  static LoopExit ExitOf(PassEnd end) { return end == PassEnd::Quit ? LoopExit::Quit : LoopExit::Restart; }

  JukeboxState& state_;
  JukeboxIo& io_;
  bool inLine_ = false;          // StartLine done for the current line
  std::int32_t lineLength_ = 0;  // taken once when the line starts, or the window's
  // Whether the line has a symbol at the position, moving a long line's window on.
  bool LineGoesOn();
  // A command ended the line before its last symbol: the keys waiting were
  // all pressed mid-line.
  bool lineCutShort_ = false;
  // Keys the last line start kept (at the end of io_.typedAhead) while no
  // pass has run since: a line start that follows at once weighs them again
  // with the newer keys.
  std::size_t keptAtLineStart_ = 0;
  // Song ends met since a music line last started; past the number of songs
  // (one in Repeat One) every song is empty, and the loop idles reading keys.
  std::int32_t songEndsWithoutMusic_ = 0;
  std::int64_t passCount_ = 0;
  std::int64_t passLimit_ = kNoLimit;

  // The time row: how far the song has played, from the times of its lines
  // (SongTimes.h) and how long the current line has played, counted only in
  // Play.
  double ElapsedSeconds() const;
  std::chrono::microseconds lineStartPlayed_{0};
  std::chrono::microseconds lastPassAt_{0};
};

}  // namespace melotar
