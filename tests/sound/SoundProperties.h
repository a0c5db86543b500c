#pragma once
// Measures rendered sound by its properties rather than sample by sample.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>

namespace melotar::testing {

// Frequency from the sign changes between the first and last crossing.
inline double zeroCrossingHz(std::span<const std::int16_t> samples, int sampleRate) {
  long first = -1, last = -1, crossings = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if ((samples[i - 1] < 0) != (samples[i] < 0)) {
      if (first < 0) first = static_cast<long>(i);
      last = static_cast<long>(i);
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  double seconds = static_cast<double>(last - first) / sampleRate;
  return (crossings - 1) / 2.0 / seconds;
}

inline double mean(std::span<const std::int16_t> samples) {
  double sum = 0;
  for (auto s : samples) sum += s;
  return samples.empty() ? 0.0 : sum / static_cast<double>(samples.size());
}

inline double rms(std::span<const std::int16_t> samples) {
  double sum = 0;
  for (auto s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

inline int peak(std::span<const std::int16_t> samples) {
  int top = 0;
  for (auto s : samples) top = std::max(top, std::abs(static_cast<int>(s)));
  return top;
}

// Amplitude of one frequency (Goertzel), on the scale of the samples.
inline double toneAmplitude(std::span<const std::int16_t> samples, int sampleRate, double frequencyHz) {
  const double w = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
  const double coefficient = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (auto sample : samples) {
    double s0 = sample + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(samples.size());
}

}  // namespace melotar::testing
