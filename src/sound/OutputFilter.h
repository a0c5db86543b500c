#pragma once
// The filters after the square wave: a one-pole high-pass (it drains DC)
// into a Butterworth biquad low-pass, in float. Each output needs the last
// ones, and that chain would cost its full latency per sample; so the
// filters run eight samples at a time in state-space form: the block's
// outputs from the state before it and its eight inputs by precomputed
// coefficients, four lanes at once, and the recursion paid once per block.
//
// The blocks sit on fixed places of the sample stream (every eighth sample
// from the first), and a block begun but not complete is computed again
// with each new input, lane by lane the same way: the outputs are the same
// whether the samples come one at a time or in runs of any length.
//
// Against the same filters stepped one sample at a time the output differs
// only by float rounding, far under half a step of 16-bit PCM, so a sample
// rounded to PCM is the same or one step away (at most 1/32767, -90 dBFS).
#include <array>
#include <cstddef>
#include <span>

namespace melotar {

class OutputFilter {
 public:
  explicit OutputFilter(int sampleRate);

  // wet[i] is the output for dry[i], after every input given before.
  void run(std::span<const float> dry, std::span<float> wet);
  // Input zero from here on, and the output stays zero.
  [[nodiscard]] bool settled() const;
  // `count` samples of silence into a settled filter: the same as running
  // zeros through it, without the work.
  void skipSilence(std::size_t count);

  // The coefficients of the sample-by-sample form, as floats.
  struct Steps {
    float highPass = 0.0f;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
  };
  static Steps stepsFor(int sampleRate);

 private:
  // Eight samples a block, in two vectors of four lanes (what SSE2 holds).
  static constexpr std::size_t kLanes = 4;
  static constexpr std::size_t kBlock = 2 * kLanes;
  using Lanes = float __attribute__((vector_size(kLanes * sizeof(float))));
  struct Block {
    Lanes first{}, second{};  // samples 0-3 and 4-7
  };
  // What the next block needs of the ones before: the last input (in the
  // last lane of the last block's inputs) and the last two outputs of each
  // filter.
  struct State {
    Lanes dry{};   // the last block's samples 4-7
    Lanes tail{};  // high-pass h[-2], h[-1], output y[-2], y[-1]
  };
  // The outputs of the block `dry` after `state`, `before` its inputs one
  // sample earlier; `state` becomes the state after it, tiny values set to
  // zero so that a long silence never reaches the slow denormal range.
  Block block(State& state, const Block& dry, const Block& before) const;
  static Block before(const State& state, const Block& dry);

  // Lanes k of the block's high-pass outputs h[k] and outputs y[k]: their
  // weights for each input step dry[j] - dry[j-1], and for each value of the
  // state's tail (zero where one does not reach the other).
  std::array<Block, kBlock> highFromStep_{};
  std::array<Block, kBlock> lowFromStep_{};
  Block highFromTail_{};  // for h[-1], the only one the high-pass needs
  std::array<Block, 4> lowFromTail_{};
  State state_;
  Block pending_{};  // the inputs of the block begun, zeros after them
  std::size_t pendingCount_ = 0;
};

}  // namespace melotar
