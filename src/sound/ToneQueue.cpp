#include "sound/ToneQueue.h"

#include <algorithm>
#include <stdexcept>

namespace melotar {

namespace {
// An entry always lasts at least one tick, so the queue cannot stall.
int entryTicks(const ToneEntry& entry) { return entry.ticks > 0 ? entry.ticks : 1; }
}  // namespace

void ToneQueue::push(const ToneEntry& entry) {
  if (count_ == kStorage) throw std::logic_error("ToneQueue: no room");
  entries_[(head_ + count_) % kStorage] = entry;
  ++count_;
  if (entry.isNote) ++notesWaiting_;
}

void ToneQueue::clear() {
  head_ = 0;
  count_ = 0;
  notesWaiting_ = 0;
  ticksLeft_ = 0;
  frequencyHz_ = 0;
}

std::int64_t ToneQueue::quietTicks() const {
  // The tick that leaves one tick (when a foreground wait may end) and the
  // one that starts the next entry are not quiet.
  return ticksLeft_ > 2 ? ticksLeft_ - 2 : 0;
}

TickOutcome ToneQueue::tick() {
  if (ticksLeft_ > 0) --ticksLeft_;
  if (ticksLeft_ > 0) return TickOutcome{frequencyHz_, true, false, quietTicks()};
  if (count_ == 0) {
    frequencyHz_ = 0;
    return TickOutcome{0, false, false};
  }
  const ToneEntry& next = entries_[head_];
  head_ = (head_ + 1) % kStorage;
  --count_;
  ++entriesStarted_;
  if (next.isNote) --notesWaiting_;
  ticksLeft_ = entryTicks(next);
  frequencyHz_ = next.frequencyHz;
  return TickOutcome{frequencyHz_, true, true, quietTicks()};
}

ToneQueue::View ToneQueue::viewAhead(int ticks) const {
  View view{notesWaiting_, ticksLeft_, count_, entriesStarted_};
  if (ticks <= 0) return view;
  // A stopped queue (nothing sounding) starts its next entry on the first tick.
  const int sounding = std::max(ticksLeft_, 1);
  if (ticks < sounding) {
    view.ticksLeft = ticksLeft_ - ticks;
    return view;
  }
  int remaining = ticks - sounding;
  for (int i = 0; i < count_; ++i) {
    const ToneEntry& entry = entries_[(head_ + i) % kStorage];
    --view.size;
    ++view.entriesStarted;
    if (entry.isNote) --view.notesWaiting;
    if (remaining < entryTicks(entry)) {
      view.ticksLeft = entryTicks(entry) - remaining;
      return view;
    }
    remaining -= entryTicks(entry);
  }
  view.ticksLeft = 0;  // run dry
  return view;
}

}  // namespace melotar
