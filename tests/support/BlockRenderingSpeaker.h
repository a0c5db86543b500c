#pragma once
// A test speaker that renders sound in blocks of samples as the audio device
// and the WAV writer do, with their renderer, tick gate and synthesis, but on
// virtual time: a wait renders whole blocks at once and looks at the
// program's condition only between them, as a program woken by the device
// does, and no real clock is involved. It keeps every sample and counts the
// ticks at which the queue ran dry. One thread only.
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "sound/RealTimeSpeaker.h"
#include "sound/SampleBlock.h"
#include "sound/SquareWaveSynth.h"
#include "sound/TickGate.h"

namespace melotar::testing {

class BlockRenderingSpeaker final : public Speaker {
 public:
  static constexpr int kSampleRate = kDeviceSampleRate;
  static constexpr int kBlockFrames = kDeviceBlockFrames;
  static int deviceLeadTicks() { return leadTicksForBlock(kBlockFrames, kSampleRate); }

  // `leadTicks` is what the speaker tells the program it renders ahead of
  // it; the device's lead unless a test takes it away.
  explicit BlockRenderingSpeaker(int leadTicks = deviceLeadTicks()) : leadTicks_(leadTicks) {}

  void open(TickListener& listener) override { counter_.inner = &listener; }
  void close() override {
    stop();
    counter_.inner = nullptr;
  }
  void start() override { gate_.start(); }
  void stop() override { gate_.stop(); }
  std::chrono::microseconds now() const override {
    return std::chrono::microseconds(frames_ * 1'000'000 / kSampleRate);
  }
  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable&, const std::function<bool()>& ready,
                 std::optional<std::chrono::microseconds> deadline) override {
    while (!ready()) {
      if (deadline && now() >= *deadline) return false;
      if (!deadline && !gate_.running()) throw std::logic_error("BlockRenderingSpeaker: waiting with the tick stopped");
      // The tick takes the listener's mutex itself.
      lock.unlock();
      renderBlock();
      lock.lock();
    }
    return true;
  }
  int leadTicks() const override { return leadTicks_; }

  // Renders blocks until the tick has stopped.
  void runUntilIdle() {
    while (gate_.running()) renderBlock();
  }
  const std::vector<std::int16_t>& samples() const { return samples_; }
  int dryTicks() const { return counter_.dry; }

 private:
  // Passes each tick on and counts the ones that found the queue empty.
  struct DryCounter final : TickListener {
    TickOutcome onTick() override {
      TickOutcome outcome = inner->onTick();
      if (!outcome.keepTicking) ++dry;
      return outcome;
    }
    TickListener* inner = nullptr;
    int dry = 0;
  };

  void renderBlock() {
    std::array<std::int16_t, kBlockFrames> block{};
    renderer_.render(block, gain());
    samples_.insert(samples_.end(), block.begin(), block.end());
    frames_ += kBlockFrames;
  }

  const int leadTicks_;
  DryCounter counter_;
  TickGate gate_;
  TickClock clock_{kSampleRate};
  SquareWaveSynth synth_{kSampleRate};
  SampleBlockRenderer renderer_{clock_, synth_, gate_, counter_};
  std::int64_t frames_ = 0;
  std::vector<std::int16_t> samples_;
};

}  // namespace melotar::testing
