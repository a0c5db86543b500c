/*
 * Runs the sound tick on the calling thread: time moves only when a wait or an advance call steps
 * it, one listener tick at a time. Each tick that sounds is recorded as a segment, either kept in
 * a list for renderSamples or, once a consumer is set, held back until it has ended and then
 * handed on. open must come before start, which otherwise leaves the tick stopped.
 */
#include "sound/VirtualClockSpeaker.h"

#include <algorithm>
#include <stdexcept>

namespace melotar {

// At least 1, because advanceToBlockEnd divides by it.
VirtualClockSpeaker::VirtualClockSpeaker(int sampleRate, Blocks blocks)
    : sampleRate_(sampleRate), blocks_{blocks.ticksPerBlock > 0 ? blocks.ticksPerBlock : 1, blocks.leadTicks} {}

void VirtualClockSpeaker::open(TickListener& listener) { listener_ = &listener; }

void VirtualClockSpeaker::close() {
  stop();
  listener_ = nullptr;
}

void VirtualClockSpeaker::start() { running_ = listener_ != nullptr; }

void VirtualClockSpeaker::stop() {
  running_ = false;
  frequencyHz_ = 0;
}

std::chrono::microseconds VirtualClockSpeaker::now() const { return ticksToMicroseconds(elapsedTicks_); }

bool VirtualClockSpeaker::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable&,
                                    const std::function<bool()>& ready,
                                    std::optional<std::chrono::microseconds> deadline) {
  while (!ready()) {
    if (deadline && now() >= *deadline) return false;
    if (!running_) {
      // A stopped tick changes nothing in the queue, so without a deadline this wait would never
      // end.
      if (!deadline) throw std::logic_error("VirtualClockSpeaker: waiting with the tick stopped");
      while (now() < *deadline) ++elapsedTicks_;
      return ready();
    }
    // The tick takes the listener's mutex itself.
    lock.unlock();
    // Whole blocks only, so the clock can end up past the deadline.
    advanceToBlockEnd();
    lock.lock();
  }
  return true;
}

void VirtualClockSpeaker::advanceTicks(std::int64_t ticks) {
  for (std::int64_t i = 0; i < ticks; ++i) advanceOneTick();
}

std::int64_t VirtualClockSpeaker::runUntilIdle() {
  std::int64_t ran = 0;
  while (running_) {
    advanceOneTick();
    ++ran;
  }
  return ran;
}

std::vector<std::int16_t> VirtualClockSpeaker::renderSamples() const {
  return renderSegments(segments_, elapsedTicks_, sampleRate_, SquareWaveSynth::kDefaultVolume, gain());
}

void VirtualClockSpeaker::advanceToBlockEnd() {
  // Runs at least one tick: with blocks of 4, tick 5 goes to 8 and tick 8 to 12.
  do {
    advanceOneTick();
  } while (elapsedTicks_ % blocks_.ticksPerBlock != 0);
}

void VirtualClockSpeaker::handSegmentsTo(std::function<void(const SoundSegment&)> consumer) {
  // The segment still held belongs to the previous consumer.
  flushSegment();
  consumer_ = std::move(consumer);
}

void VirtualClockSpeaker::flushSegment() {
  if (!hasPending_) return;
  hasPending_ = false;
  handedEndTick_ = pending_.startTick + pending_.durationTicks;
  if (consumer_) consumer_(pending_);
}

std::int64_t VirtualClockSpeaker::segmentsEndTick() const {
  if (hasPending_) return pending_.startTick + pending_.durationTicks;
  // The list may hold segments from before a consumer was set, so the later end counts.
  if (!segments_.empty()) return std::max(handedEndTick_, segments_.back().startTick + segments_.back().durationTicks);
  return handedEndTick_;
}

void VirtualClockSpeaker::advanceOneTick() {
  if (running_ && listener_) {
    TickOutcome outcome = listener_->onTick();
    if (!outcome.keepTicking) {
      running_ = false;
      frequencyHz_ = 0;
    } else {
      frequencyHz_ = outcome.frequencyHz;
      SoundSegment* last =
          consumer_ ? (hasPending_ ? &pending_ : nullptr) : (segments_.empty() ? nullptr : &segments_.back());
      // A new entry opens a new segment even at the same frequency, and so does a gap: start 10
      // with 3 ticks grows only at tick 13.
      const bool continues =
          last != nullptr && !outcome.entryStarted && last->startTick + last->durationTicks == elapsedTicks_;
      if (continues) {
        ++last->durationTicks;
      } else if (consumer_) {
        flushSegment();
        pending_ = SoundSegment{outcome.frequencyHz, elapsedTicks_, 1};
        hasPending_ = true;
      } else {
        segments_.push_back(SoundSegment{outcome.frequencyHz, elapsedTicks_, 1});
      }
    }
  }
  // Time passes on stopped ticks too, which leaves silent gaps between segments.
  ++elapsedTicks_;
}

}  // namespace melotar
