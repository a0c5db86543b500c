#pragma once
// The sound service of the players: music macro strings and single tones go
// into a tone queue that a speaker plays from its own tick while the program
// goes on. This header is the interface the programs use; the queue itself is
// QueuedToneOutput (QueuedToneOutput.h), and tests may stand in a recorder.
#include <chrono>
#include <functional>
#include <string_view>

namespace melotar {

class ToneOutput {
 public:
  virtual ~ToneOutput() = default;

  // Parses one music macro string and queues its notes and rests. In
  // background mode returns once the last entry is queued; in foreground mode
  // also waits until the last queued note has started. Throws RunTimeError 5
  // for a malformed string; what was queued and set before the fault stays.
  virtual void playMusic(std::string_view text) = 0;

  // One tone: frequency in Hz (0 = silence), duration in clock ticks of
  // 18.2 per second. Duration 0 empties the queue and silences at once.
  virtual void playTone(int frequencyHz, float durationClockTicks) = 0;

  // Notes, rests and tones queued and not yet started.
  virtual int pendingNotes() const = 0;

  // Blocks (never spins) until pendingNotes() is 0 or `timeout` has passed on
  // the output's own clock; true when no note is pending. With the virtual
  // clock the wait advances time at once.
  virtual bool waitForNoPendingNotes(std::chrono::microseconds timeout) = 0;

  // Time on the output's clock since it was made: real time for the real
  // speakers, virtual time for the virtual clock. Lets callers pace redraws
  // in the same time base as the sound.
  virtual std::chrono::microseconds now() const = 0;

  // While `watch` is set, a wait inside playMusic or playTone (for a note to
  // start, for room in the queue) calls it every `interval` on the output's
  // clock, so that a program can mind its keys and its screen while a long
  // note sounds. `watch` may throw to abandon the call; what was queued stays
  // queued. An empty `watch` ends the watching. Outputs that never wait
  // ignore it.
  // Taken by value: an output that keeps the watch moves it in.
  virtual void setWaitWatch(std::function<void()> /*watch*/,  // NOLINT(performance-unnecessary-value-param)
                            std::chrono::microseconds /*interval*/) {}
};

}  // namespace melotar
