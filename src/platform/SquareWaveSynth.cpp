#include "platform/SquareWaveSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "common/Speaker.h"

namespace melotar {

namespace {
constexpr double kHighPassHz = 120.0;
constexpr double kLowPassHz = 4500.0;
constexpr double kFadeSeconds = 0.001;  // long enough to hide the edge, short for drums

// Integral of the square wave (+1 for the first half cycle, -1 for the
// second) from the start of its cycle to `phase` in 0..1.
// For phase at or above a half, 1 - phase is exact and the smaller, so the
// minimum is the same value without a branch.
double squareIntegral(double phase) { return std::min(phase, 1.0 - phase); }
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
      envelopeStep_(static_cast<float>(1.0 / std::max(1.0, kFadeSeconds * sampleRate))) {
  const double dt = 1.0 / sampleRate;
  const double rc = 1.0 / (2.0 * std::numbers::pi * kHighPassHz);
  filter_.highPassCoefficient = static_cast<float>(rc / (rc + dt));
  // Butterworth low-pass biquad.
  const double cutoff = std::min(kLowPassHz, 0.45 * sampleRate);
  const double w0 = 2.0 * std::numbers::pi * cutoff / sampleRate;
  const double alpha = std::sin(w0) / std::numbers::sqrt2;  // Q = 1/sqrt(2)
  const double cosw = std::cos(w0);
  const double a0 = 1.0 + alpha;
  filter_.b0 = static_cast<float>((1.0 - cosw) / 2.0 / a0);
  filter_.b1 = static_cast<float>((1.0 - cosw) / a0);
  filter_.b2 = filter_.b0;
  filter_.a1 = static_cast<float>(-2.0 * cosw / a0);
  filter_.a2 = static_cast<float>((1.0 - alpha) / a0);
}

float SquareWaveSynth::averageLevel(double cycles) {
  double start = phase_;
  double end = phase_ + cycles;
  double whole = std::floor(end);
  double endPhase = end - whole;
  // Whole cycles integrate to zero, so only the two partial ends count.
  double level = (squareIntegral(endPhase) - squareIntegral(start)) / cycles;
  phase_ = endPhase;
  return static_cast<float>(level);
}

float SquareWaveSynth::next(int frequencyHz) {
  if (frequencyHz > 0) {
    if (soundingHz_ == 0 || envelope_ == 0.0f) phase_ = 0.0;
    soundingHz_ = frequencyHz;
    envelope_ = std::min(1.0f, envelope_ + envelopeStep_);
  } else if (envelope_ > 0.0f) {
    envelope_ = std::max(0.0f, envelope_ - envelopeStep_);
  }
  if (envelope_ == 0.0f) soundingHz_ = 0;

  float dry = 0.0f;
  if (soundingHz_ > 0) dry = averageLevel(static_cast<double>(soundingHz_) / sampleRate_) * envelope_ * volume_ * gain_;

  return filter_.step(dry);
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
// the phase, the level, the filters and the rounding each in a loop of its
// own, so the filters' recursion is the only chain and the rest vectorises.
constexpr std::size_t kPassSamples = 256;

// The integral at the end of each sample of a steady tone, from `phase` on,
// the integral at the start in integrals[0]; returns the phase at the end.
template <bool kBelowOneCycle>
double fillIntegrals(double phase, double cycles, std::span<double> integrals) {
  integrals[0] = squareIntegral(phase);
  for (std::size_t i = 1; i < integrals.size(); ++i) {
    const double end = phase + cycles;
    // Below one cycle per sample, floor(end) is 0 or 1.
    if constexpr (kBelowOneCycle)
      phase = end >= 1.0 ? end - 1.0 : end;
    else
      phase = end - std::floor(end);
    integrals[i] = squareIntegral(phase);
  }
  return phase;
}

// Whole cycles integrate to zero, so the level averaged over a sample is the
// difference of the integrals at its ends.
void fillLevels(std::span<const double> integrals, double cycles, float volume, float gain, std::span<float> dry) {
  for (std::size_t i = 0; i < dry.size(); ++i) {
    const double level = (integrals[i + 1] - integrals[i]) / cycles;
    dry[i] = static_cast<float>(level) * volume * gain;
  }
}

// pcmOf for a pass, clipped after the rounding instead of before, which
// gives the same value for any sample under 65536 in magnitude (the filters'
// output stays within a few times the volume) and lets the loop vectorise.
void fillPcm(std::span<const float> wet, std::span<std::int16_t> out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto scaled = static_cast<double>(wet[i] * 32767.0f);
    const int rounded = static_cast<int>(scaled + std::copysign(0.5, scaled));
    out[i] = static_cast<std::int16_t>(std::min(32767, std::max(-32767, rounded)));
  }
}
}  // namespace

std::size_t SquareWaveSynth::renderSilentPcm(std::span<std::int16_t> out) {
  // next() with the speaker off and faded out: the filters settle towards
  // zero. Once every state is zero the output stays zero, which the caller
  // fills in. The guard only comes into play near the end of the settling.
  std::array<float, kPassSamples> wet{};
  for (std::size_t done = 0; done < out.size(); done += kPassSamples) {
    const std::span<std::int16_t> pass = out.subspan(done, std::min(kPassSamples, out.size() - done));
    const std::span<float> passWet(wet.data(), pass.size());
    if (filter_.runUnguarded({}, passWet)) {
      fillPcm(passWet, pass);
      continue;
    }
    OutputFilter filter = filter_;
    std::size_t i = 0;
    for (; i < pass.size() && !filter.settled(); ++i) pass[i] = pcmOf(filter.step(0.0f));
    filter_ = filter;
    if (i < pass.size()) return done + i;
  }
  return out.size();
}

void SquareWaveSynth::renderSteadyPcm(std::span<std::int16_t> out) {
  if (static_cast<double>(soundingHz_) / sampleRate_ < 1.0)
    renderSteadyPasses<true>(out);
  else
    renderSteadyPasses<false>(out);
}

template <bool kBelowOneCycle>
void SquareWaveSynth::renderSteadyPasses(std::span<std::int16_t> out) {
  // next() with the envelope at 1 and the frequency fixed: every operation
  // is the one next() does, in the same order, a pass at a time.
  const double cycles = static_cast<double>(soundingHz_) / sampleRate_;
  std::array<double, kPassSamples + 1> integrals{};
  std::array<float, kPassSamples> dry{};
  std::array<float, kPassSamples> wet{};
  for (std::size_t done = 0; done < out.size(); done += kPassSamples) {
    const std::span<std::int16_t> pass = out.subspan(done, std::min(kPassSamples, out.size() - done));
    const std::size_t count = pass.size();
    phase_ = fillIntegrals<kBelowOneCycle>(phase_, cycles, std::span<double>(integrals.data(), count + 1));
    fillLevels(integrals, cycles, volume_, gain_, std::span<float>(dry.data(), count));
    const std::span<float> passWet(wet.data(), count);
    const std::span<const float> passDry(dry.data(), count);
    // A tone almost never meets the denormal guard; when it does, the pass
    // is filtered again with it from its start.
    if (!filter_.runUnguarded(passDry, passWet)) {
      OutputFilter filter = filter_;
      for (std::size_t i = 0; i < count; ++i) passWet[i] = filter.step(passDry[i]);
      filter_ = filter;
    }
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
