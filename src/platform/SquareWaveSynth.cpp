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
  highPassCoefficient_ = static_cast<float>(rc / (rc + dt));
  // Butterworth low-pass biquad.
  const double cutoff = std::min(kLowPassHz, 0.45 * sampleRate);
  const double w0 = 2.0 * std::numbers::pi * cutoff / sampleRate;
  const double alpha = std::sin(w0) / std::numbers::sqrt2;  // Q = 1/sqrt(2)
  const double cosw = std::cos(w0);
  const double a0 = 1.0 + alpha;
  b0_ = static_cast<float>((1.0 - cosw) / 2.0 / a0);
  b1_ = static_cast<float>((1.0 - cosw) / a0);
  b2_ = b0_;
  a1_ = static_cast<float>(-2.0 * cosw / a0);
  a2_ = static_cast<float>((1.0 - alpha) / a0);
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

  float high = highPassCoefficient_ * (highPassOut_ + dry - highPassIn_);
  highPassIn_ = dry;
  highPassOut_ = high;

  float low = b0_ * high + b1_ * lowPassIn1_ + b2_ * lowPassIn2_ - a1_ * lowPassOut1_ - a2_ * lowPassOut2_;
  lowPassIn2_ = lowPassIn1_;
  lowPassIn1_ = high;
  lowPassOut2_ = lowPassOut1_;
  lowPassOut1_ = low;
  // Keeps the filter state out of the denormal range during long silences.
  if (std::fabs(lowPassOut1_) < 1e-20f) lowPassOut1_ = 0.0f;
  if (std::fabs(highPassOut_) < 1e-20f) highPassOut_ = 0.0f;
  return low;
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
  const float dry = 0.0f;
  const float highPassCoefficient = highPassCoefficient_;
  const float b0 = b0_, b1 = b1_, b2 = b2_, a1 = a1_, a2 = a2_;
  float highPassIn = highPassIn_, highPassOut = highPassOut_;
  float lowPassIn1 = lowPassIn1_, lowPassIn2 = lowPassIn2_, lowPassOut1 = lowPassOut1_, lowPassOut2 = lowPassOut2_;
  std::size_t done = 0;
  for (; done < out.size(); ++done) {
    if (highPassIn == 0.0f && highPassOut == 0.0f && lowPassIn1 == 0.0f && lowPassIn2 == 0.0f && lowPassOut1 == 0.0f &&
        lowPassOut2 == 0.0f)
      break;
    const float high = highPassCoefficient * (highPassOut + dry - highPassIn);
    highPassIn = dry;
    highPassOut = high;
    const float low = b0 * high + b1 * lowPassIn1 + b2 * lowPassIn2 - a1 * lowPassOut1 - a2 * lowPassOut2;
    lowPassIn2 = lowPassIn1;
    lowPassIn1 = high;
    lowPassOut2 = lowPassOut1;
    lowPassOut1 = low;
    if (std::fabs(lowPassOut1) < 1e-20f) lowPassOut1 = 0.0f;
    if (std::fabs(highPassOut) < 1e-20f) highPassOut = 0.0f;
    out[done] = pcmOf(low);
  }
  highPassIn_ = highPassIn;
  highPassOut_ = highPassOut;
  lowPassIn1_ = lowPassIn1;
  lowPassIn2_ = lowPassIn2;
  lowPassOut1_ = lowPassOut1;
  lowPassOut2_ = lowPassOut2;
  return done;
}

void SquareWaveSynth::renderSteadyPcm(std::span<std::int16_t> out) {
  // next() with the envelope at 1 and the frequency fixed, its state held in
  // locals; every operation is the one next() does, in the same order.
  const double cycles = static_cast<double>(soundingHz_) / sampleRate_;
  const bool belowOneCycle = cycles < 1.0;
  const float volume = volume_;
  const float gain = gain_;
  const float highPassCoefficient = highPassCoefficient_;
  const float b0 = b0_, b1 = b1_, b2 = b2_, a1 = a1_, a2 = a2_;
  double phase = phase_;
  float highPassIn = highPassIn_, highPassOut = highPassOut_;
  float lowPassIn1 = lowPassIn1_, lowPassIn2 = lowPassIn2_, lowPassOut1 = lowPassOut1_, lowPassOut2 = lowPassOut2_;
  for (std::int16_t& sample : out) {
    const double end = phase + cycles;
    // Below one cycle per sample, floor(end) is 0 or 1.
    const double endPhase = belowOneCycle ? (end >= 1.0 ? end - 1.0 : end) : end - std::floor(end);
    const double level = (squareIntegral(endPhase) - squareIntegral(phase)) / cycles;
    phase = endPhase;
    const float dry = static_cast<float>(level) * volume * gain;

    const float high = highPassCoefficient * (highPassOut + dry - highPassIn);
    highPassIn = dry;
    highPassOut = high;
    const float low = b0 * high + b1 * lowPassIn1 + b2 * lowPassIn2 - a1 * lowPassOut1 - a2 * lowPassOut2;
    lowPassIn2 = lowPassIn1;
    lowPassIn1 = high;
    lowPassOut2 = lowPassOut1;
    lowPassOut1 = low;
    if (std::fabs(lowPassOut1) < 1e-20f) lowPassOut1 = 0.0f;
    if (std::fabs(highPassOut) < 1e-20f) highPassOut = 0.0f;
    sample = pcmOf(low);
  }
  phase_ = phase;
  highPassIn_ = highPassIn;
  highPassOut_ = highPassOut;
  lowPassIn1_ = lowPassIn1;
  lowPassIn2_ = lowPassIn2;
  lowPassOut1_ = lowPassOut1;
  lowPassOut2_ = lowPassOut2;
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
