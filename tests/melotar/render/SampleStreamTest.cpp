// The block-wise synthesis against the sample-by-sample one it replaced,
// kept here as the reference: for notes, drums, rests and gaps at every
// sample rate and gain, each sample the same or one PCM step away (the
// filters run four samples at a time, which rounds differently in float;
// one step is 1/32767 of full scale, -90 dBFS). However the runs are cut,
// the samples are the same, bit for bit: one at a time as the audio device
// and the WAV speaker take them, or a run at a time as render does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "melotar/render/SampleStream.h"
#include "sound/SquareWaveSynth.h"
#include "sound/TimerClock.h"

namespace melotar {
namespace {

// The square wave as it was made one sample at a time, a call per sample.
class ReferenceSquareWave {
 public:
  ReferenceSquareWave(int sampleRate, float gain)
      : sampleRate_(sampleRate),
        gain_(gain),
        envelopeStep_(static_cast<float>(1.0 / std::max(1.0, 0.001 * sampleRate))) {
    const double dt = 1.0 / sampleRate;
    const double rc = 1.0 / (2.0 * std::numbers::pi * 120.0);
    highPassCoefficient_ = static_cast<float>(rc / (rc + dt));
    const double cutoff = std::min(4500.0, 0.45 * sampleRate);
    const double w0 = 2.0 * std::numbers::pi * cutoff / sampleRate;
    const double alpha = std::sin(w0) / std::numbers::sqrt2;
    const double cosw = std::cos(w0);
    const double a0 = 1.0 + alpha;
    b0_ = static_cast<float>((1.0 - cosw) / 2.0 / a0);
    b1_ = static_cast<float>((1.0 - cosw) / a0);
    b2_ = b0_;
    a1_ = static_cast<float>(-2.0 * cosw / a0);
    a2_ = static_cast<float>((1.0 - alpha) / a0);
  }

  std::int16_t nextPcm(int frequencyHz) {
    const float sample = next(frequencyHz);
    const float clamped = std::clamp(sample, -1.0f, 1.0f);
    return static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
  }

 private:
  static double squareIntegral(double phase) { return phase < 0.5 ? phase : 1.0 - phase; }

  float averageLevel(double cycles) {
    const double start = phase_;
    const double end = phase_ + cycles;
    const double endPhase = end - std::floor(end);
    const double level = (squareIntegral(endPhase) - squareIntegral(start)) / cycles;
    phase_ = endPhase;
    return static_cast<float>(level);
  }

  float next(int frequencyHz) {
    if (frequencyHz > 0) {
      if (soundingHz_ == 0 || envelope_ == 0.0f) phase_ = 0.0;
      soundingHz_ = frequencyHz;
      envelope_ = std::min(1.0f, envelope_ + envelopeStep_);
    } else if (envelope_ > 0.0f) {
      envelope_ = std::max(0.0f, envelope_ - envelopeStep_);
    }
    if (envelope_ == 0.0f) soundingHz_ = 0;
    float dry = 0.0f;
    if (soundingHz_ > 0)
      dry = averageLevel(static_cast<double>(soundingHz_) / sampleRate_) * envelope_ * kVolume * gain_;
    const float high = highPassCoefficient_ * (highPassOut_ + dry - highPassIn_);
    highPassIn_ = dry;
    highPassOut_ = high;
    const float low = b0_ * high + b1_ * lowPassIn1_ + b2_ * lowPassIn2_ - a1_ * lowPassOut1_ - a2_ * lowPassOut2_;
    lowPassIn2_ = lowPassIn1_;
    lowPassIn1_ = high;
    lowPassOut2_ = lowPassOut1_;
    lowPassOut1_ = low;
    if (std::fabs(lowPassOut1_) < 1e-20f) lowPassOut1_ = 0.0f;
    if (std::fabs(highPassOut_) < 1e-20f) highPassOut_ = 0.0f;
    return low;
  }

  static constexpr float kVolume = SquareWaveSynth::kDefaultVolume;
  int sampleRate_;
  float gain_;
  double phase_ = 0.0;
  int soundingHz_ = 0;
  float envelope_ = 0.0f;
  float envelopeStep_;
  float highPassCoefficient_;
  float highPassIn_ = 0.0f, highPassOut_ = 0.0f;
  float b0_, b1_, b2_, a1_, a2_;
  float lowPassIn1_ = 0.0f, lowPassIn2_ = 0.0f, lowPassOut1_ = 0.0f, lowPassOut2_ = 0.0f;
};

// The segments' samples as they were made: a tick clock looked at per sample.
std::vector<std::int16_t> ReferenceSegmentSamples(const std::vector<SoundSegment>& segments, std::int64_t totalTicks,
                                                  int sampleRate, float gain) {
  ReferenceSquareWave synth(sampleRate, gain);
  TickClock clock(sampleRate);
  std::vector<std::int16_t> samples;
  std::size_t segment = 0;
  std::int64_t tick = -1;
  int frequencyHz = 0;
  for (;;) {
    if (clock.advanceSample()) {
      ++tick;
      if (tick >= totalTicks) break;
      while (segment < segments.size() && segments[segment].startTick + segments[segment].durationTicks <= tick)
        ++segment;
      const bool inside = segment < segments.size() && segments[segment].startTick <= tick;
      frequencyHz = inside ? segments[segment].frequencyHz : 0;
    }
    samples.push_back(synth.nextPcm(frequencyHz));
  }
  return samples;
}

std::vector<std::int16_t> BlockSegmentSamples(const std::vector<SoundSegment>& segments, std::int64_t totalTicks,
                                              int sampleRate, float gain) {
  std::vector<std::int16_t> samples;
  SegmentSampleRenderer renderer(
      sampleRate,
      [&](std::span<const std::int16_t> block) { samples.insert(samples.end(), block.begin(), block.end()); }, gain);
  for (const SoundSegment& segment : segments) renderer.add(segment);
  renderer.finish(totalTicks);
  return samples;
}

// Segments one after the other from tick 0, with silent gaps where asked.
struct Piece {
  int frequencyHz;
  std::int64_t ticks;
  std::int64_t gapAfterTicks = 0;
};

std::vector<SoundSegment> Timeline(const std::vector<Piece>& pieces, std::int64_t& endTick) {
  std::vector<SoundSegment> segments;
  std::int64_t tick = 0;
  for (const Piece& piece : pieces) {
    segments.push_back({piece.frequencyHz, tick, piece.ticks});
    tick += piece.ticks + piece.gapAfterTicks;
  }
  endTick = tick;
  return segments;
}

std::vector<Piece> Drum(std::initializer_list<int> stepsHz, std::int64_t restTicks) {
  std::vector<Piece> pieces;
  for (const int hz : stepsHz) pieces.push_back({hz, 1});
  pieces.push_back({0, restTicks});
  return pieces;
}

// At most one PCM step from the reference on every sample.
constexpr int kMostStepsFromTheReference = 1;

::testing::AssertionResult WithinTheBound(const std::vector<std::int16_t>& actual,
                                          const std::vector<std::int16_t>& reference) {
  if (actual.size() != reference.size())
    return ::testing::AssertionFailure() << actual.size() << " samples, the reference has " << reference.size();
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (std::abs(actual[i] - reference[i]) > kMostStepsFromTheReference)
      return ::testing::AssertionFailure()
             << "sample " << i << " is " << actual[i] << ", the reference " << reference[i];
  }
  return ::testing::AssertionSuccess();
}

TEST(SampleStream, BlocksGiveTheSamplesOfTheSampleBySampleSynthesisWithinAStep) {
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
  };
  std::vector<Case> cases = {
      {"nothing", {}},
      {"a long A", {{440, 2000}}},
      {"lowest and highest tones", {{37, 300}, {32767, 300}, {20000, 50}}},
      {"notes with articulation gaps", {{262, 70}, {0, 10}, {294, 70}, {0, 10}, {330, 140, 3}}},
      {"legato: one tone into another", {{523, 40}, {587, 40}, {659, 40}, {698, 1}, {784, 2}}},
      {"a note shorter than the fade", {{1000, 1}, {0, 1}, {1000, 1}}},
      {"a rest long enough to settle", {{880, 100}, {0, 3000}, {880, 100}}},
      {"gaps on the timeline between segments", {{440, 10, 50}, {660, 10, 2}, {440, 5, 400}}},
  };
  std::vector<Piece> drums;
  for (const auto& drum :
       {Drum({3200, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900}, 20),
        Drum({500, 2556, 2299, 2042, 1785, 1528, 1271, 1014, 757, 500}, 5),
        Drum({1600, 1600, 1600, 1600, 1600, 1600, 1600, 1600, 1600, 1600}, 0), Drum({37, 32767, 37, 32767}, 1)})
    drums.insert(drums.end(), drum.begin(), drum.end());
  cases.push_back({"drums", drums});

  for (const int sampleRate : {8000, 22050, 44100, 48000, 96000}) {
    for (const float gain : {1.0f, 0.35f, 0.0f}) {
      for (const Case& c : cases) {
        std::int64_t endTick = 0;
        const std::vector<SoundSegment> segments = Timeline(c.pieces, endTick);
        for (const std::int64_t totalTicks : {endTick, endTick + 700}) {
          const auto expected = ReferenceSegmentSamples(segments, totalTicks, sampleRate, gain);
          const auto block = BlockSegmentSamples(segments, totalTicks, sampleRate, gain);
          EXPECT_TRUE(WithinTheBound(block, expected)) << c.name << " at " << sampleRate << " Hz, gain " << gain;
          // A sample at a time, as the real-time speakers make them.
          EXPECT_TRUE(block == renderSegments(segments, totalTicks, sampleRate, SquareWaveSynth::kDefaultVolume, gain))
              << c.name << " at " << sampleRate << " Hz, gain " << gain;
        }
      }
    }
  }
}

// The game engine's segments: each edge on the nearest sample of its time.
TEST(SampleStream, TheGameEngineSegmentsGiveTheSampleBySampleSamplesWithinAStep) {
  const std::vector<zzt::SpeakerSegment> segments = {{523.25, 0.11},  {0, 0.004},       {3200.4, 0.0017},
                                                     {1100, 0.0017},  {0, 0.3},         {37.0, 0.5},
                                                     {8372.0, 0.055}, {440.49, 1.0e-5}, {0, 0.2}};
  for (const int sampleRate : {11025, 48000}) {
    std::vector<std::int16_t> block;
    ZztSampleRenderer renderer(sampleRate, [&](std::span<const std::int16_t> samples) {
      block.insert(block.end(), samples.begin(), samples.end());
    });
    for (const auto& segment : segments) renderer.add(segment);
    renderer.finish();

    ReferenceSquareWave synth(sampleRate, 1.0f);
    std::vector<std::int16_t> expected;
    double endSeconds = 0;
    for (const auto& segment : segments) {
      endSeconds += segment.durationSeconds;
      const auto endSample = static_cast<std::int64_t>(std::llround(endSeconds * sampleRate));
      const int frequencyHz = static_cast<int>(std::lround(segment.frequencyHz));
      while (static_cast<std::int64_t>(expected.size()) < endSample) expected.push_back(synth.nextPcm(frequencyHz));
    }
    EXPECT_TRUE(WithinTheBound(block, expected)) << "at " << sampleRate << " Hz";
  }
}

// Thousands of runs of random tones and rests straight into the synthesis:
// sub-audio and above the sample rate, runs of one sample, fades cut short,
// rests too short and long enough to settle. Run by run against the
// reference, and against the same synthesis a sample at a time.
TEST(SampleStream, RandomRunsGiveTheSampleBySampleSamplesWithinAStep) {
  std::mt19937 random(2024);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (const int sampleRate : {8000, 44100, 96000}) {
    for (const float gain : {1.0f, 0.35f}) {
      SquareWaveSynth synth(sampleRate);
      synth.setGain(gain);
      SquareWaveSynth oneAtATime(sampleRate);
      oneAtATime.setGain(gain);
      ReferenceSquareWave reference(sampleRate, gain);
      std::vector<std::int16_t> runs, single, expected;
      std::vector<std::int16_t> run;
      for (int piece = 0; piece < 3000; ++piece) {
        int frequencyHz = 0;
        switch (pick(0, 5)) {
          case 0: frequencyHz = 0; break;
          case 1: frequencyHz = pick(1, 30); break;
          case 2: frequencyHz = pick(std::min(sampleRate / 2, 16000), 32767); break;
          default: frequencyHz = pick(31, 8000); break;
        }
        const int length = pick(0, 3) == 0 ? pick(1, 3) : pick(1, 4000);
        run.resize(static_cast<std::size_t>(length));
        synth.renderPcm(frequencyHz, run);
        runs.insert(runs.end(), run.begin(), run.end());
        for (int i = 0; i < length; ++i) {
          single.push_back(toPcm16(oneAtATime.next(frequencyHz)));
          expected.push_back(reference.nextPcm(frequencyHz));
        }
      }
      EXPECT_TRUE(WithinTheBound(runs, expected)) << "at " << sampleRate << " Hz, gain " << gain;
      EXPECT_TRUE(runs == single) << "at " << sampleRate << " Hz, gain " << gain;
    }
  }
}

// Rounding to 16 bits: nearest, halves away from zero, clipped at full scale.
TEST(SampleStream, PcmRoundsHalvesAwayFromZeroAndClips) {
  struct Case {
    float sample;
    std::int16_t pcm;
  };
  const float half = 0.5f / 32767.0f;
  const std::vector<Case> cases = {
      {0.0f, 0}, {-0.0f, 0},  {1.0f, 32767},        {-1.0f, -32767},        {1.5f, 32767},        {-7.0f, -32767},
      {half, 1}, {-half, -1}, {2.5f / 32767.0f, 3}, {-2.5f / 32767.0f, -3}, {0.49f / 32767.0f, 0}};
  for (const Case& c : cases) {
    const float clamped = std::clamp(c.sample, -1.0f, 1.0f);
    EXPECT_EQ(toPcm16(c.sample), static_cast<std::int16_t>(std::lround(clamped * 32767.0f))) << c.sample;
    EXPECT_EQ(toPcm16(c.sample), c.pcm) << c.sample;
  }
}

}  // namespace
}  // namespace melotar
