#include <gtest/gtest.h>

#include <vector>

#include "SoundProperties.h"
#include "sound/SquareWaveSynth.h"

namespace melotar {
namespace {

using namespace melotar::testing;

std::span<const std::int16_t> slice(const std::vector<std::int16_t>& samples, std::int64_t from, std::int64_t to) {
  return std::span<const std::int16_t>(samples).subspan(static_cast<std::size_t>(from),
                                                        static_cast<std::size_t>(to - from));
}

TEST(TickClockTest, TicksAreSampleExactOverAnyLength) {
  for (int rate : {22050, 44100, 48000, 96000}) {
    TickClock clock(rate);
    std::int64_t ticks = 0;
    std::int64_t samples = 10LL * rate;
    std::int64_t lastTickSample = -1, shortest = samples, longest = 0;
    for (std::int64_t n = 0; n < samples; ++n) {
      if (!clock.advanceSample()) continue;
      // Tick k falls on the first sample at or after k x 2048/1193180 s.
      EXPECT_EQ(n, samplesForTicks(ticks, rate)) << rate;
      if (lastTickSample >= 0) {
        shortest = std::min(shortest, n - lastTickSample);
        longest = std::max(longest, n - lastTickSample);
      }
      lastTickSample = n;
      ++ticks;
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_EQ(ticks, (samples - 1) * 1193180 / (2048LL * rate) + 1) << rate;
    EXPECT_LE(longest - shortest, 1) << rate;
  }
}

TEST(RenderSegmentsTest, ToneHasItsFrequencyNoDcAndModerateLevel) {
  const int rate = 48000;
  for (int hz : {65, 262, 440, 1047, 4186}) {
    std::vector<SoundSegment> segments = {{hz, 0, 1000}};
    auto samples = renderSegments(segments, 1000, rate);
    ASSERT_EQ(static_cast<std::int64_t>(samples.size()), samplesForTicks(1000, rate));
    auto steady = slice(samples, rate / 10, static_cast<std::int64_t>(samples.size()));
    EXPECT_NEAR(zeroCrossingHz(steady, rate), hz, hz * 0.01) << hz;
    EXPECT_LT(std::abs(mean(steady)), 100.0) << hz;
    EXPECT_LT(peak(steady), 20000) << hz;  // moderate: well below full scale
    EXPECT_GT(rms(steady), 1000.0) << hz;
  }
}

TEST(RenderSegmentsTest, GainScalesTheSamplesAndNeverTheTiming) {
  const int rate = 48000;
  const std::vector<SoundSegment> segments = {{0, 0, 50}, {440, 50, 300}, {0, 350, 50}};
  const auto full = renderSegments(segments, 400, rate);
  for (const float gain : {0.0f, 0.1f, 0.5f}) {
    SCOPED_TRACE(gain);
    const auto scaled = renderSegments(segments, 400, rate, SquareWaveSynth::kDefaultVolume, gain);
    ASSERT_EQ(scaled.size(), full.size());
    // Sample for sample the same wave, scaled (within the rounding to 16 bits).
    for (std::size_t i = 0; i < full.size(); ++i) {
      ASSERT_NEAR(scaled[i], full[i] * gain, 1.0) << "sample " << i;
    }
  }
}

TEST(RenderSegmentsTest, RestsAndGapsAreSilentAndEdgesDoNotClick) {
  const int rate = 48000;
  // 100 ticks silent, 300 ticks of 440 Hz, 300 ticks silent.
  std::vector<SoundSegment> segments = {{0, 0, 100}, {440, 100, 300}};
  auto samples = renderSegments(segments, 700, rate);
  std::int64_t onset = samplesForTicks(100, rate);
  std::int64_t release = samplesForTicks(400, rate);
  EXPECT_EQ(peak(slice(samples, 0, onset)), 0);
  // Ten milliseconds after the release the filters have drained.
  EXPECT_LT(peak(slice(samples, release + rate / 100, static_cast<std::int64_t>(samples.size()))), 30);
  // The first samples of the note fade in rather than jump to full level.
  int steadyPeak = peak(slice(samples, onset + rate / 50, release));
  EXPECT_LT(std::abs(samples[static_cast<std::size_t>(onset)]), steadyPeak / 10);
  int largestStepAtOnset = 0;
  for (std::int64_t i = onset; i < onset + rate / 1000; ++i)
    largestStepAtOnset = std::max(
        largestStepAtOnset, std::abs(samples[static_cast<std::size_t>(i + 1)] - samples[static_cast<std::size_t>(i)]));
  EXPECT_LT(largestStepAtOnset, steadyPeak / 4);
}

TEST(RenderSegmentsTest, HighNotesDoNotAliasIntoTheLowRange) {
  const int rate = 48000;
  // The 7th harmonic of 6645 Hz (46515 Hz) would fold down to 1485 Hz.
  std::vector<SoundSegment> segments = {{6645, 0, 2000}};
  auto samples = renderSegments(segments, 2000, rate);
  auto steady = slice(samples, rate / 10, static_cast<std::int64_t>(samples.size()));
  double fundamental = toneAmplitude(steady, rate, 6645);
  double alias = toneAmplitude(steady, rate, 1485);
  ASSERT_GT(fundamental, 500.0);
  // Below -30 dB (the low-pass also softens the fundamental); a naive square
  // wave puts its fold-down near -10 dB here.
  EXPECT_LT(alias, fundamental * 0.03);
}

TEST(RenderSegmentsTest, DrumStepsFollowEachOtherWithoutSilence) {
  const int rate = 44100;
  std::vector<SoundSegment> segments;
  const int steps[] = {500, 300, 520, 320, 540, 340, 550, 350};
  for (int i = 0; i < 8; ++i) segments.push_back({steps[i], i * 3LL, 3});
  auto samples = renderSegments(segments, 24, rate);
  // Every 3-tick step (about 5 ms) carries sound.
  for (int i = 0; i < 8; ++i) {
    auto step = slice(samples, samplesForTicks(i * 3LL, rate) + 40, samplesForTicks(i * 3LL + 3, rate));
    EXPECT_GT(rms(step), 500.0) << i;
  }
}

}  // namespace
}  // namespace melotar
