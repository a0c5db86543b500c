#pragma once
// A speaker whose clock is a tick counter that moves only when asked: for
// tests and offline rendering. Waiting on it runs the ticks at once, so a
// whole song "plays" in a moment. It records what sounded as segments (one
// per queue entry) and can render them as samples. One thread only.
// It can also act like a device that renders blocks of ticks at once, ahead
// of the program: a wait then runs whole blocks and sees the program's
// condition only between them.
#include <cstdint>
#include <functional>
#include <vector>

#include "sound/Speaker.h"
#include "sound/SquareWaveSynth.h"

namespace melotar {

// How a virtual clock renders: a wait runs to the end of a block of
// ticksPerBlock ticks; leadTicks is what leadTicks() reports.
struct VirtualBlocks {
  int ticksPerBlock = 1;
  int leadTicks = 0;
};

class VirtualClockSpeaker final : public Speaker {
 public:
  static constexpr int kDefaultSampleRate = 48000;
  using Blocks = VirtualBlocks;
  explicit VirtualClockSpeaker(int sampleRate = kDefaultSampleRate, Blocks blocks = {});

  void open(TickListener& listener) override;
  void close() override;
  void start() override;
  void stop() override;
  std::chrono::microseconds now() const override;
  // Runs ticks until ready() holds; with a deadline and a stopped tick, time
  // jumps to the deadline. Throws std::logic_error when the wait could never
  // end (no deadline, tick stopped, not ready).
  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                 const std::function<bool()>& ready, std::optional<std::chrono::microseconds> deadline) override;
  int leadTicks() const override { return blocks_.leadTicks; }

  // Moves the clock on by `ticks` playback ticks, ticking while started.
  void advanceTicks(std::int64_t ticks);
  // Ticks until the tick stops (the queue ran dry); returns the ticks run.
  std::int64_t runUntilIdle();

  bool running() const { return running_; }
  std::int64_t elapsedTicks() const { return elapsedTicks_; }
  int frequencyHz() const { return frequencyHz_; }
  // What sounded: one segment per queue entry (frequency 0 for rests and gaps).
  // Empty while segments are handed on instead (below).
  const std::vector<SoundSegment>& segments() const { return segments_; }
  // Hands each segment on as soon as it is complete instead of keeping it, so
  // memory stays the same however long the timeline grows; nullptr keeps
  // them again. Call flushSegment() at the end for the last one.
  void handSegmentsTo(std::function<void(const SoundSegment&)> consumer);
  void flushSegment();
  // The tick at which the last segment ended (0 before any).
  std::int64_t segmentsEndTick() const;
  // The whole timeline so far, silence where nothing played.
  std::vector<std::int16_t> renderSamples() const;
  int sampleRate() const { return sampleRate_; }

 private:
  void advanceOneTick();
  void advanceToBlockEnd();

  int sampleRate_;
  Blocks blocks_;
  TickListener* listener_ = nullptr;
  bool running_ = false;
  int frequencyHz_ = 0;
  std::int64_t elapsedTicks_ = 0;
  std::vector<SoundSegment> segments_;
  std::function<void(const SoundSegment&)> consumer_;
  SoundSegment pending_{};  // the segment still growing, when handed on
  bool hasPending_ = false;
  std::int64_t handedEndTick_ = 0;
};

}  // namespace melotar
