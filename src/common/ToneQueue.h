#pragma once
// The tone queue and its counters, and what one playback tick does to them.
// Plain data without locking: QueuedToneOutput guards it.
#include <array>
#include <cstdint>

#include "common/MusicMacro.h"
#include "common/Speaker.h"

namespace melotar {

class ToneQueue {
 public:
  static constexpr int kCapacity = 38;

  bool full() const { return count_ == kCapacity; }
  bool empty() const { return count_ == 0; }
  int size() const { return count_; }

  // Appends one entry; the caller makes sure there is room.
  void push(const ToneEntry& entry);
  // Drops every entry and the one sounding; the counters go to 0.
  void clear();

  // One tick: ticksLeft falls by one; at 0 the next entry starts (and
  // notesWaiting falls for a note). A dry queue gives keepTicking = false.
  TickOutcome tick();

  int notesWaiting() const { return notesWaiting_; }
  int ticksLeft() const { return ticksLeft_; }
  int frequencyHz() const { return frequencyHz_; }

  // The last queued note has started and has at most one tick left.
  bool lastNoteNearlyDone() const { return notesWaiting_ == 0 && ticksLeft_ <= 1; }

 private:
  std::int64_t quietTicks() const;

  std::array<ToneEntry, kCapacity> entries_{};
  int head_ = 0;
  int count_ = 0;
  int notesWaiting_ = 0;
  int ticksLeft_ = 0;
  int frequencyHz_ = 0;
};

}  // namespace melotar
