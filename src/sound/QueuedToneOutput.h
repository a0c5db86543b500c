#pragma once
// ToneOutput over a Speaker: music macro strings and single tones become
// entries of the 38-entry tone queue, which the speaker's tick plays. The
// program side appends and reads counters; the tick side removes. Both work
// under one mutex, and the program waits on a condition variable (through the
// speaker, whose clock decides how time passes) instead of polling.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "common/MusicMacro.h"
#include "sound/Speaker.h"
#include "sound/ToneOutput.h"
#include "sound/ToneQueue.h"

namespace melotar {

class QueuedToneOutput final : public ToneOutput, private TickListener {
 public:
  // Plays through `speaker`, which must outlive this object.
  explicit QueuedToneOutput(Speaker& speaker);
  // Plays through and owns `speaker`.
  explicit QueuedToneOutput(std::unique_ptr<Speaker> speaker);
  // Lets the speaker play up to what the program saw (its lead), then
  // silences it and detaches from it.
  ~QueuedToneOutput() override;
  QueuedToneOutput(const QueuedToneOutput&) = delete;
  QueuedToneOutput& operator=(const QueuedToneOutput&) = delete;

  void playMusic(std::string_view text) override;
  void playTone(int frequencyHz, float durationClockTicks) override;
  int pendingNotes() const override;
  bool waitForNoPendingNotes(std::chrono::microseconds timeout) override;
  std::chrono::microseconds now() const override;
  void setWaitWatch(std::function<void()> watch, std::chrono::microseconds interval) override;

  // Blocks until the speaker has played all that was queued (its tick has
  // stopped) or `timeout` has passed on the output's clock; true when idle.
  // The program's view runs ahead of the speaker, so this comes after
  // waitForNoPendingNotes() and before the output is taken down.
  bool waitUntilIdle(std::chrono::microseconds timeout);

  // For tests and displays, as the program sees the queue (the speaker's
  // lead ahead of what it has rendered). ticksLeft() may lag behind real
  // time on a silent clock, which runs the countdown of an entry late.
  // playing() tells whether the speaker's tick runs.
  MusicSettings settings() const;
  int queuedEntries() const;
  int ticksLeft() const;
  bool playing() const;

  // Units of 1/400 s for a single tone of `durationClockTicks` clock ticks:
  // ticks x 22 rounded to nearest (ties to even), at most 65535.
  static int toneUnits(float durationClockTicks);
  // Whether playTone takes the tone: frequency 0 or 37..32767 Hz, duration
  // 0..65535 clock ticks (NaN refused). Inline: the timing of drums asks it
  // for every step.
  static bool toneAllowed(int frequencyHz, float durationClockTicks) {
    const bool frequencyAllowed = frequencyHz == 0 || (frequencyHz >= kMinToneHz && frequencyHz <= kMaxToneHz);
    return frequencyAllowed && durationClockTicks >= 0.0f && durationClockTicks <= kMaxToneClockTicks;
  }

 private:
  static constexpr int kMinToneHz = 37;
  static constexpr int kMaxToneHz = 32767;
  static constexpr float kMaxToneClockTicks = 65535.0f;

  TickOutcome onTick() override;

  void appendWaitingForRoom(std::unique_lock<std::mutex>& lock, const ToneEntry& entry);
  void waitForLastNote(std::unique_lock<std::mutex>& lock);
  // Waits until ready() holds, calling the wait watch between slices.
  void waitWatched(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready);
  // The queue as the program sees it: leadTicks_ ticks ahead of the tick.
  ToneQueue::View view() const;  // with mutex_ held
  void startPlayback();          // with mutex_ held
  void stopPlayback();           // with mutex_ held

  std::unique_ptr<Speaker> ownedSpeaker_;
  Speaker& speaker_;
  const int leadTicks_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  ToneQueue queue_;
  bool playing_ = false;
  // Counts the ticks after which the last queued note had started with at
  // most one tick left, so a waiter cannot miss that moment between wakeups.
  std::uint64_t nearlyDoneCount_ = 0;
  std::uint64_t viewEntriesStarted_ = 0;  // as the last tick saw it
  int endAfterTicks_ = -1;                // while ending: ticks the speaker still plays
  MusicSettings settings_;                // program side only
  std::function<void()> waitWatch_;       // program side only
  std::chrono::microseconds waitWatchInterval_{0};
};

}  // namespace melotar
