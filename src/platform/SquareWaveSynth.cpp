#include "platform/SquareWaveSynth.h"

#include <algorithm>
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
double squareIntegral(double phase) { return phase < 0.5 ? phase : 1.0 - phase; }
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

std::size_t SquareWaveSynth::renderSilentPcm(std::span<std::int16_t> out) {
  // next() with the speaker off and faded out: the filters settle towards
  // zero. Once every state is zero the output stays zero, which the caller fills in.
  OutputFilter filter = filter_;
  std::size_t done = 0;
  for (; done < out.size() && !filter.settled(); ++done) out[done] = pcmOf(filter.step(0.0f));
  filter_ = filter;
  return done;
}

void SquareWaveSynth::renderSteadyPcm(std::span<std::int16_t> out) {
  // next() with the envelope at 1 and the frequency fixed, its state held in
  // locals; every operation is the one next() does, in the same order.
  const double cycles = static_cast<double>(soundingHz_) / sampleRate_;
  const bool belowOneCycle = cycles < 1.0;
  const float volume = volume_;
  const float gain = gain_;
  double phase = phase_;
  OutputFilter filter = filter_;
  for (std::int16_t& sample : out) {
    const double end = phase + cycles;
    // Below one cycle per sample, floor(end) is 0 or 1.
    const double endPhase = belowOneCycle ? (end >= 1.0 ? end - 1.0 : end) : end - std::floor(end);
    const double level = (squareIntegral(endPhase) - squareIntegral(phase)) / cycles;
    phase = endPhase;
    const float dry = static_cast<float>(level) * volume * gain;
    sample = pcmOf(filter.step(dry));
  }
  phase_ = phase;
  filter_ = filter;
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
