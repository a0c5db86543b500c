#include "common/ToneQueue.h"

namespace melotar {

void ToneQueue::push(const ToneEntry& entry) {
  entries_[(head_ + count_) % kCapacity] = entry;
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
  head_ = (head_ + 1) % kCapacity;
  --count_;
  if (next.isNote) --notesWaiting_;
  // An entry always lasts at least one tick, so the queue cannot stall.
  ticksLeft_ = next.ticks > 0 ? next.ticks : 1;
  frequencyHz_ = next.frequencyHz;
  return TickOutcome{frequencyHz_, true, true, quietTicks()};
}

}  // namespace melotar
