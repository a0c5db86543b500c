#pragma once
// How the speaker's frequency becomes samples, apart from any clock or device:
// a sample-exact tick schedule for a sample rate, and a band-limited square
// wave (the level averaged over each sample period, a short fade at sound
// edges, a gentle high-pass that also drains DC, and a low-pass). The audio
// device, the WAV writer and offline rendering all use these, and get the
// same samples however their runs are cut.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "sound/OutputFilter.h"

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
  // run at a time (a steady tone a pass at a time, silence at rest as zeros).
  void renderPcm(int frequencyHz, std::span<std::int16_t> out);
  // The user's level on top of the volume: 1 normal, 0 silent. It scales the
  // wave before the filters, so a change never clicks.
  void setGain(float gain) { gain_ = gain; }
  float gain() const { return gain_; }

 private:
  // The level averaged over the next sample, times the loudness.
  float averageLevel(int frequencyHz);
  float loudnessPerStep(int frequencyHz) const { return volume_ * gain_ / static_cast<float>(frequencyHz); }
  // Samples of a tone that has faded in fully and goes on at soundingHz_.
  void renderSteadyPcm(std::span<std::int16_t> out);
  // Samples with the speaker off and faded out, until the filters settle
  // (from then on the output is zero); returns how many it made.
  std::size_t renderSilentPcm(std::span<std::int16_t> out);

  int sampleRate_;
  float volume_;
  float gain_ = 1.0f;
  int phaseSteps_ = 0;  // in 1/sampleRate_ cycles, 0..sampleRate_-1
  int soundingHz_ = 0;  // keeps oscillating while the fade-out runs
  float envelope_ = 0.0f;
  float envelopeStep_;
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
