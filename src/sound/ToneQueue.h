#pragma once
// The tone queue and its counters, and what one playback tick does to them.
// Plain data without locking: QueuedToneOutput guards it.
#include <array>
#include <cstdint>

#include "common/MusicMacro.h"
#include "sound/Speaker.h"

namespace melotar {

class ToneQueue {
 public:
  // Entries the program may have waiting at once.
  static constexpr int kCapacity = 38;
  // A speaker renders at most this many ticks ahead of what the program sees;
  // the entries that start within that lead are still stored here.
  static constexpr int kMaxLeadTicks = 64;

  // The queue as it stands a number of ticks after the tick's position, with
  // nothing more queued: what the program sees while the speaker renders ahead.
  struct View {
    int notesWaiting = 0;
    int ticksLeft = 0;
    int size = 0;
    std::uint64_t entriesStarted = 0;  // counts every entry started since creation
    // The last queued note has started and has at most one tick left.
    bool lastNoteNearlyDone() const { return notesWaiting == 0 && ticksLeft <= 1; }
    bool full() const { return size >= kCapacity; }
  };

  bool empty() const { return count_ == 0; }
  int size() const { return count_; }

  // Appends one entry; the caller keeps the program's view below kCapacity.
  void push(const ToneEntry& entry);
  // Drops every entry and the one sounding; the counters go to 0.
  void clear();

  // One tick: ticksLeft falls by one; at 0 the next entry starts (and
  // notesWaiting falls for a note). A dry queue gives keepTicking = false.
  TickOutcome tick();

  // The queue after `ticks` more ticks (0: as it stands), without changing it.
  View viewAhead(int ticks) const;

  int notesWaiting() const { return notesWaiting_; }
  int ticksLeft() const { return ticksLeft_; }
  int frequencyHz() const { return frequencyHz_; }

 private:
  static constexpr int kStorage = kCapacity + kMaxLeadTicks;
  std::int64_t quietTicks() const;

  std::array<ToneEntry, kStorage> entries_{};
  int head_ = 0;
  int count_ = 0;
  int notesWaiting_ = 0;
  int ticksLeft_ = 0;
  int frequencyHz_ = 0;
  std::uint64_t entriesStarted_ = 0;
};

}  // namespace melotar
