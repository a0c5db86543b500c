#include "sound/OutputFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace melotar {

namespace {
constexpr double kHighPassHz = 120.0;
constexpr double kLowPassHz = 4500.0;
// Below this a state is set to zero, which keeps it out of the denormal
// range during long silences.
constexpr float kTiny = 1e-20f;

using Bits = std::int32_t __attribute__((vector_size(16)));

// Whether any lane is set.
inline bool anyLane(Bits lanes) { return (lanes[0] | lanes[1] | lanes[2] | lanes[3]) != 0; }
}  // namespace

OutputFilter::Steps OutputFilter::stepsFor(int sampleRate) {
  Steps steps;
  const double dt = 1.0 / sampleRate;
  const double rc = 1.0 / (2.0 * std::numbers::pi * kHighPassHz);
  steps.highPass = static_cast<float>(rc / (rc + dt));
  // Butterworth low-pass biquad.
  const double cutoff = std::min(kLowPassHz, 0.45 * sampleRate);
  const double w0 = 2.0 * std::numbers::pi * cutoff / sampleRate;
  const double alpha = std::sin(w0) / std::numbers::sqrt2;  // Q = 1/sqrt(2)
  const double cosw = std::cos(w0);
  const double a0 = 1.0 + alpha;
  steps.b0 = static_cast<float>((1.0 - cosw) / 2.0 / a0);
  steps.b1 = static_cast<float>((1.0 - cosw) / a0);
  steps.b2 = steps.b0;
  steps.a1 = static_cast<float>(-2.0 * cosw / a0);
  steps.a2 = static_cast<float>((1.0 - alpha) / a0);
  return steps;
}

OutputFilter::OutputFilter(int sampleRate) {
  // The sample-by-sample recursions, h[n] = c (h[n-1] + dry[n] - dry[n-1]),
  // x[n] = b0 h[n] + b1 h[n-1] + b2 h[n-2] and y[n] = x[n] - a1 y[n-1] -
  // a2 y[n-2], run in double over a block from the float coefficients, once
  // for each input step and each value of the tail alone at 1.
  const Steps steps = stepsFor(sampleRate);
  const double c = steps.highPass;
  struct Response {
    std::array<double, kBlock> high{};
    std::array<double, kBlock> low{};
  };
  const auto respond = [&](std::size_t stepAt, std::array<double, 4> tail) {
    Response response;
    double high1 = tail[1], high2 = tail[0], low1 = tail[3], low2 = tail[2];
    for (std::size_t k = 0; k < kBlock; ++k) {
      const double high = c * high1 + (k == stepAt ? c : 0.0);
      const double feed = steps.b0 * high + steps.b1 * high1 + steps.b2 * high2;
      const double low = feed - steps.a1 * low1 - steps.a2 * low2;
      response.high[k] = high;
      response.low[k] = low;
      high2 = high1;
      high1 = high;
      low2 = low1;
      low1 = low;
    }
    return response;
  };
  const auto lanes = [](const std::array<double, kBlock>& values) {
    Block out;
    for (std::size_t k = 0; k < kLanes; ++k) {
      out.first[k] = static_cast<float>(values[k]);
      out.second[k] = static_cast<float>(values[kLanes + k]);
    }
    return out;
  };
  for (std::size_t j = 0; j < kBlock; ++j) {
    const Response fromStep = respond(j, {});
    highFromStep_[j] = lanes(fromStep.high);
    lowFromStep_[j] = lanes(fromStep.low);
  }
  for (std::size_t j = 0; j < 4; ++j) {
    std::array<double, 4> tail{};
    tail[j] = 1.0;
    const Response fromTail = respond(kBlock, tail);
    lowFromTail_[j] = lanes(fromTail.low);
    if (j == 1) highFromTail_ = lanes(fromTail.high);
  }
}

inline OutputFilter::Block OutputFilter::before(const State& state, const Block& dry) {
  return Block{__builtin_shufflevector(state.dry, dry.first, 3, 4, 5, 6),
               __builtin_shufflevector(dry.first, dry.second, 3, 4, 5, 6)};
}

inline OutputFilter::Block OutputFilter::block(State& state, const Block& dry, const Block& before) const {
  // Lane k takes nothing from the steps after k (its weights for them are
  // zero), so a block begun gives the same lanes as the same block complete.
  // What the steps give is summed apart from the tail, so that only the
  // tail's few products and sums lie on the recursion's path. A steady tone
  // holds its level between edges, and silence is all zeros: a block
  // without a step adds nothing but zeros, so it skips that part (the sums
  // are the same but for the sign of a zero, which no later step can tell).
  const Lanes tail = state.tail;
  const auto fromTail = [&tail](const std::array<Block, 4>& weights, const Lanes Block::*half) {
    return ((weights[0].*half) * tail[0] + (weights[1].*half) * tail[1]) +
           ((weights[2].*half) * tail[2] + (weights[3].*half) * tail[3]);
  };
  Block high{highFromTail_.first * tail[1], highFromTail_.second * tail[1]};
  Block low{fromTail(lowFromTail_, &Block::first), fromTail(lowFromTail_, &Block::second)};
  const Block step{dry.first - before.first, dry.second - before.second};
  if (anyLane((step.first != 0.0f) | (step.second != 0.0f))) {
    const auto fromSteps = [&step](const std::array<Block, kBlock>& weights, const Lanes Block::*half) {
      const auto term = [&](std::size_t j) {
        return (weights[j].*half) * (j < kLanes ? step.first[j] : step.second[j - kLanes]);
      };
      return ((term(0) + term(1)) + (term(2) + term(3))) + ((term(4) + term(5)) + (term(6) + term(7)));
    };
    high.first = fromSteps(highFromStep_, &Block::first) + high.first;
    high.second = fromSteps(highFromStep_, &Block::second) + high.second;
    low.first = fromSteps(lowFromStep_, &Block::first) + low.first;
    low.second = fromSteps(lowFromStep_, &Block::second) + low.second;
  }
  Lanes next = __builtin_shufflevector(high.second, low.second, 2, 3, 6, 7);
  const Bits tiny = (next < kTiny) & (next > -kTiny);
  if (anyLane(tiny)) [[unlikely]]
    next = reinterpret_cast<Lanes>(reinterpret_cast<Bits>(next) & ~tiny);
  state.dry = dry.second;
  state.tail = next;
  return low;
}

void OutputFilter::run(std::span<const float> dry, std::span<float> wet) {
  std::size_t i = 0;
  const std::size_t count = dry.size();
  const auto setLane = [](Block& block, std::size_t k, float value) {
    if (k < kLanes)
      block.first[k] = value;
    else
      block.second[k - kLanes] = value;
  };
  const auto laneOf = [](const Block& block, std::size_t k) {
    return k < kLanes ? block.first[k] : block.second[k - kLanes];
  };
  while (i < count) {
    if (pendingCount_ == 0) {
      State state = state_;
      for (; i + kBlock <= count; i += kBlock) {
        Block in;
        std::memcpy(&in.first, dry.data() + i, sizeof in.first);
        std::memcpy(&in.second, dry.data() + i + kLanes, sizeof in.second);
        // The inputs one sample back: loaded as they are, but for the
        // first block of the run.
        Block back;
        if (i == 0) {
          back = before(state, in);
        } else {
          std::memcpy(&back.first, dry.data() + i - 1, sizeof back.first);
          std::memcpy(&back.second, dry.data() + i - 1 + kLanes, sizeof back.second);
        }
        const Block low = block(state, in, back);
        std::memcpy(wet.data() + i, &low.first, sizeof low.first);
        std::memcpy(wet.data() + i + kLanes, &low.second, sizeof low.second);
      }
      state_ = state;
      if (i == count) return;
    }
    const std::size_t take = std::min(kBlock - pendingCount_, count - i);
    for (std::size_t k = 0; k < take; ++k) setLane(pending_, pendingCount_ + k, dry[i + k]);
    State state = state_;
    const Block low = block(state, pending_, before(state, pending_));
    for (std::size_t k = 0; k < take; ++k) wet[i + k] = laneOf(low, pendingCount_ + k);
    pendingCount_ += take;
    i += take;
    if (pendingCount_ == kBlock) {
      state_ = state;
      pending_ = Block{};
      pendingCount_ = 0;
    }
  }
}

bool OutputFilter::settled() const {
  bool zero = state_.dry[kLanes - 1] == 0.0f;
  for (std::size_t k = 0; k < kLanes; ++k)
    zero = zero && state_.tail[k] == 0.0f && pending_.first[k] == 0.0f && pending_.second[k] == 0.0f;
  return zero;
}

void OutputFilter::skipSilence(std::size_t count) { pendingCount_ = (pendingCount_ + count) % kBlock; }

}  // namespace melotar
