#pragma once
// How the speaker's frequency becomes samples, apart from any clock or device:
// a sample-exact tick schedule for a sample rate, and a band-limited square
// wave (the level averaged over each sample period, a short fade at sound
// edges, a gentle high-pass that also drains DC, and a low-pass). The audio
// device, the WAV writer and offline rendering all use these.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace melotar {

// Playback tick n falls on the first sample at or after n x 2048/1193180 s;
// an integer accumulator keeps this exact over any length.
class TickClock {
 public:
  explicit TickClock(int sampleRate);
  // Advances one sample; true when a tick falls on it.
  bool advanceSample();
  // The next sample carries a tick.
  void restart();
  int sampleRate() const { return sampleRate_; }

 private:
  int sampleRate_;
  std::int64_t threshold_;
  std::int64_t accumulator_;
};

class SquareWaveSynth {
 public:
  static constexpr float kDefaultVolume = 0.2f;
  explicit SquareWaveSynth(int sampleRate, float volume = kDefaultVolume);
  // One sample (about -1..1) while `frequencyHz` sounds (0: speaker off).
  float next(int frequencyHz);
  // out.size() samples while `frequencyHz` sounds, as 16-bit PCM: the very
  // samples that toPcm16(next(frequencyHz)) gives one at a time, computed a
  // run at a time (a steady tone in one tight loop, silence at rest as zeros).
  void renderPcm(int frequencyHz, std::span<std::int16_t> out);
  // The user's level on top of the volume: 1 normal, 0 silent. It scales the
  // wave before the filters, so a change never clicks.
  void setGain(float gain) { gain_ = gain; }
  float gain() const { return gain_; }

 private:
  float averageLevel(double cycles);
  // Samples of a tone that has faded in fully and goes on at soundingHz_.
  void renderSteadyPcm(std::span<std::int16_t> out);
  template <bool kBelowOneCycle>
  void renderSteadyPasses(std::span<std::int16_t> out);
  // Samples with the speaker off and faded out, until every filter state is
  // zero (from then on the output is zero); returns how many it made.
  std::size_t renderSilentPcm(std::span<std::int16_t> out);

  int sampleRate_;
  float volume_;
  float gain_ = 1.0f;
  double phase_ = 0.0;  // in cycles, 0..1
  int soundingHz_ = 0;  // keeps oscillating while the fade-out runs
  float envelope_ = 0.0f;
  float envelopeStep_;
  // One-pole high-pass (DC blocker) into a biquad low-pass. The render loops
  // copy it into a local so its state stays in registers.
  struct OutputFilter {
    float highPassCoefficient = 0.0f;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float highPassIn = 0.0f, highPassOut = 0.0f;
    float lowPassIn1 = 0.0f, lowPassIn2 = 0.0f, lowPassOut1 = 0.0f, lowPassOut2 = 0.0f;

    // Below this a state is set to zero, which keeps it out of the denormal
    // range during long silences.
    static constexpr float kTiny = 1e-20f;

    // One step without that guard: the same as step() as long as neither
    // recursive state (the two it guards) falls below kTiny.
    float stepUnguarded(float dry) {
      const float high = highPassCoefficient * (highPassOut + dry - highPassIn);
      highPassIn = dry;
      highPassOut = high;
      const float low = b0 * high + b1 * lowPassIn1 + b2 * lowPassIn2 - a1 * lowPassOut1 - a2 * lowPassOut2;
      lowPassIn2 = lowPassIn1;
      lowPassIn1 = high;
      lowPassOut2 = lowPassOut1;
      lowPassOut1 = low;
      return low;
    }
    float step(float dry) {
      const float low = stepUnguarded(dry);
      if (std::fabs(lowPassOut1) < kTiny) lowPassOut1 = 0.0f;
      if (std::fabs(highPassOut) < kTiny) highPassOut = 0.0f;
      return low;
    }
    // Filters `dry` (no input: silence) into `wet` without the guard and
    // keeps the new state, unless a guarded state fell below kTiny on the
    // way: then false, and the state is left as it was.
    bool runUnguarded(std::span<const float> dry, std::span<float> wet) {
      return dry.empty() ? runUnguardedOn(wet, [](std::size_t) { return 0.0f; })
                         : runUnguardedOn(wet, [dry](std::size_t i) { return dry[i]; });
    }
    template <typename Input>
    bool runUnguardedOn(std::span<float> wet, Input input) {
      OutputFilter filter = *this;
      float smallest = kTiny;
      for (std::size_t i = 0; i < wet.size(); ++i) {
        wet[i] = filter.stepUnguarded(input(i));
        smallest = std::min(smallest, filter.guardedMagnitude());
      }
      if (smallest < kTiny) return false;
      *this = filter;
      return true;
    }
    // The smaller magnitude of the two guarded states.
    [[nodiscard]] float guardedMagnitude() const { return std::min(std::fabs(lowPassOut1), std::fabs(highPassOut)); }
    // With every state at zero and no input, the output stays zero.
    [[nodiscard]] bool settled() const {
      return highPassIn == 0.0f && highPassOut == 0.0f && lowPassIn1 == 0.0f && lowPassIn2 == 0.0f &&
             lowPassOut1 == 0.0f && lowPassOut2 == 0.0f;
    }
  };
  OutputFilter filter_;
};

std::int16_t toPcm16(float sample);

// One stretch of the speaker's life: a frequency (0 = silent) from a tick on.
struct SoundSegment {
  int frequencyHz = 0;
  std::int64_t startTick = 0;
  std::int64_t durationTicks = 0;
  bool operator==(const SoundSegment&) const = default;
};

// Number of samples that cover ticks 0..totalTicks-1 at `sampleRate`.
std::int64_t samplesForTicks(std::int64_t totalTicks, int sampleRate);

// Renders segments (sorted, not overlapping; the gaps between them silent)
// from tick 0 to `totalTicks` as 16-bit mono samples.
// `gain` is the user's level on top of the volume (1 normal).
std::vector<std::int16_t> renderSegments(std::span<const SoundSegment> segments, std::int64_t totalTicks,
                                         int sampleRate, float volume = SquareWaveSynth::kDefaultVolume,
                                         float gain = 1.0f);

}  // namespace melotar
