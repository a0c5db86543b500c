#include "sound/SquareWaveSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "sound/Speaker.h"

namespace melotar {

namespace {
constexpr double kFadeSeconds = 0.001;  // long enough to hide the edge, short for drums

// The phase counts steps of 1/sampleRate cycle, 0..sampleRate-1, so a tone
// of whole hertz keeps it exact over any length. `steps` is below the rate.
inline int nextPhase(int phase, int steps, int sampleRate) {
  const int end = phase + steps;
  return end >= sampleRate ? end - sampleRate : end;
}

// Integral of the square wave (+1 for the first half cycle, -1 for the
// second) from the start of its cycle to `phase`, in steps.
inline int squareIntegral(int phase, int sampleRate) { return std::min(phase, sampleRate - phase); }

// The level averaged over a sample from phase `start` to `end`: whole cycles
// integrate to zero, so only the two partial ends count. `perStep` is a
// step's share of the sample's cycles (one over the frequency) times the
// loudness.
inline float levelBetween(int start, int end, int sampleRate, float perStep) {
  return static_cast<float>(squareIntegral(end, sampleRate) - squareIntegral(start, sampleRate)) * perStep;
}
}  // namespace

TickClock::TickClock(int sampleRate)
    : sampleRate_(sampleRate), threshold_(kTickDivisor * sampleRate), accumulator_(threshold_) {}

bool TickClock::advanceSample() {
  bool tick = accumulator_ >= threshold_;
  if (tick) accumulator_ -= threshold_;
  accumulator_ += kTimerInputHz;
  return tick;
}

void TickClock::restart() { accumulator_ = threshold_; }

SquareWaveSynth::SquareWaveSynth(int sampleRate, float volume)
    : sampleRate_(sampleRate),
      volume_(volume),
      envelopeStep_(static_cast<float>(1.0 / std::max(1.0, kFadeSeconds * sampleRate))),
      filter_(sampleRate) {}

float SquareWaveSynth::averageLevel(int frequencyHz) {
  const int start = phaseSteps_;
  phaseSteps_ = nextPhase(start, frequencyHz % sampleRate_, sampleRate_);
  return levelBetween(start, phaseSteps_, sampleRate_, loudnessPerStep(frequencyHz));
}

float SquareWaveSynth::next(int frequencyHz) {
  if (frequencyHz > 0) {
    if (soundingHz_ == 0 || envelope_ == 0.0f) phaseSteps_ = 0;
    soundingHz_ = frequencyHz;
    envelope_ = std::min(1.0f, envelope_ + envelopeStep_);
  } else if (envelope_ > 0.0f) {
    envelope_ = std::max(0.0f, envelope_ - envelopeStep_);
  }
  if (envelope_ == 0.0f) soundingHz_ = 0;

  float dry = 0.0f;
  if (soundingHz_ > 0) dry = averageLevel(soundingHz_) * envelope_;

  float wet = 0.0f;
  filter_.run(std::span<const float>(&dry, 1), std::span<float>(&wet, 1));
  return wet;
}

namespace {
// The sample rounded to nearest, halves away from zero, as lround does: in
// double the added half is exact for every float of this range, and the
// conversion truncates, so no library call or branch is needed.
inline std::int16_t pcmOf(float sample) {
  const float clamped = std::min(1.0f, std::max(-1.0f, sample));
  const auto scaled = static_cast<double>(clamped * 32767.0f);
  return static_cast<std::int16_t>(static_cast<int>(scaled + std::copysign(0.5, scaled)));
}
}  // namespace

std::int16_t toPcm16(float sample) { return pcmOf(sample); }

void SquareWaveSynth::renderPcm(int frequencyHz, std::span<std::int16_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    if (frequencyHz > 0 && envelope_ == 1.0f && soundingHz_ == frequencyHz) {
      renderSteadyPcm(out.subspan(done));
      return;
    }
    if (frequencyHz <= 0 && envelope_ == 0.0f) {
      done += renderSilentPcm(out.subspan(done));
      if (done < out.size()) std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), std::int16_t{0});
      return;
    }
    // Fading in or out, or the filters settling: one sample at a time.
    out[done++] = pcmOf(next(frequencyHz));
  }
}

namespace {
// The steady and silent loops work a pass of this many samples at a time:
// the level, the filters and the rounding each in a loop of its own, so
// that each vectorises.
constexpr std::size_t kPassSamples = 1024;

// The level of each sample of a steady tone from `phase` on, as next()
// makes it: four lanes of consecutive samples, stepping four samples at a
// time, so the loop vectorises; dry.size() is a whole number of fours.
void fillLevels(int phase, int stepsPerSample, int sampleRate, float perStep, std::span<float> dry) {
  using Ints = std::int32_t __attribute__((vector_size(16)));
  using Floats = float __attribute__((vector_size(16)));
  const auto wrap = [sampleRate](Ints steps) { return steps - ((steps >= sampleRate) & sampleRate); };
  const auto integral = [sampleRate](Ints steps) {
    const Ints rest = sampleRate - steps;
    const Ints smaller = steps < rest;
    return (steps & smaller) | (rest & ~smaller);
  };
  Ints start{};
  start[0] = phase;
  for (int k = 1; k < 4; ++k) start[k] = nextPhase(start[k - 1], stepsPerSample, sampleRate);
  const int stepsPerFour = static_cast<int>((4LL * stepsPerSample) % sampleRate);
  for (std::size_t i = 0; i < dry.size(); i += 4) {
    const Ints end = wrap(start + stepsPerSample);
    const Floats level = __builtin_convertvector(integral(end) - integral(start), Floats) * perStep;
    std::memcpy(dry.data() + i, &level, sizeof level);
    start = wrap(start + stepsPerFour);
  }
}

// pcmOf for a pass, in float: the fraction left by truncation is exact, so
// rounding it half away from zero by hand, and clipping after, gives the
// same value for any sample under 1000 in magnitude (the filters' output
// stays within a few times the volume), without a library call or a branch.
inline std::int16_t roundedPcm(float sample) {
  const float scaled = sample * 32767.0f;
  const int whole = static_cast<int>(scaled);
  const float rest = scaled - static_cast<float>(whole);
  const int rounded = whole + (rest >= 0.5f ? 1 : 0) - (rest <= -0.5f ? 1 : 0);
  return static_cast<std::int16_t>(std::min(32767, std::max(-32767, rounded)));
}

// roundedPcm over a pass. Its own loop, so that the compiler may vectorise
// it; the SSE2 of it by hand gained 2 to 4 ms of 50 rendering the largest real
// world to WAV (3:20 of sound) and 25 ms of 250 on a song of 30 minutes.
void fillPcm(std::span<const float> wet, std::span<std::int16_t> out) {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = roundedPcm(wet[i]);
}
}  // namespace

std::size_t SquareWaveSynth::renderSilentPcm(std::span<std::int16_t> out) {
  // next() with the speaker off and faded out: the filters settle towards
  // zero. Once they have, the output stays zero, which the caller fills in.
  const std::array<float, kPassSamples> silence{};
  std::array<float, kPassSamples> wet{};
  std::size_t done = 0;
  while (done < out.size() && !filter_.settled()) {
    const std::size_t count = std::min(kPassSamples, out.size() - done);
    filter_.run(std::span<const float>(silence.data(), count), std::span<float>(wet.data(), count));
    fillPcm(std::span<const float>(wet.data(), count), out.subspan(done, count));
    done += count;
  }
  filter_.skipSilence(out.size() - done);
  return done;
}

void SquareWaveSynth::renderSteadyPcm(std::span<std::int16_t> out) {
  // next() with the envelope at 1 and the frequency fixed: every operation
  // on a sample is the one next() does, a pass at a time.
  const int stepsPerSample = soundingHz_ % sampleRate_;
  const float perStep = loudnessPerStep(soundingHz_);
  std::array<float, kPassSamples> dry{};
  std::array<float, kPassSamples> wet{};
  for (std::size_t done = 0; done < out.size(); done += kPassSamples) {
    const std::span<std::int16_t> pass = out.subspan(done, std::min(kPassSamples, out.size() - done));
    const std::size_t count = pass.size();
    const std::size_t fours = (count + 3) / 4 * 4;
    fillLevels(phaseSteps_, stepsPerSample, sampleRate_, perStep, std::span<float>(dry.data(), fours));
    phaseSteps_ = static_cast<int>((phaseSteps_ + static_cast<std::int64_t>(count) * stepsPerSample) % sampleRate_);
    const std::span<float> passWet(wet.data(), count);
    filter_.run(std::span<const float>(dry.data(), count), passWet);
    fillPcm(passWet, pass);
  }
}

std::int64_t samplesForTicks(std::int64_t totalTicks, int sampleRate) {
  // Tick n starts at sample ceil(n * 2048 * rate / 1193180).
  std::int64_t numerator = totalTicks * kTickDivisor * sampleRate;
  return (numerator + kTimerInputHz - 1) / kTimerInputHz;
}

std::vector<std::int16_t> renderSegments(std::span<const SoundSegment> segments, std::int64_t totalTicks,
                                         int sampleRate, float volume, float gain) {
  std::vector<std::int16_t> samples;
  samples.reserve(static_cast<std::size_t>(samplesForTicks(totalTicks, sampleRate)));
  TickClock clock(sampleRate);
  SquareWaveSynth synth(sampleRate, volume);
  synth.setGain(gain);
  std::size_t segment = 0;
  std::int64_t tick = -1;
  int frequencyHz = 0;
  for (;;) {
    if (clock.advanceSample()) {
      ++tick;
      if (tick >= totalTicks) break;
      while (segment < segments.size() && segments[segment].startTick + segments[segment].durationTicks <= tick)
        ++segment;
      bool inside = segment < segments.size() && segments[segment].startTick <= tick;
      frequencyHz = inside ? segments[segment].frequencyHz : 0;
    }
    samples.push_back(toPcm16(synth.next(frequencyHz)));
  }
  return samples;
}

}  // namespace melotar
