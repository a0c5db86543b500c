/*
 * Turns timed tone segments into 16-bit samples and passes them on in blocks. In both renderers
 * add() settles where a segment ends, and the synth then yields one sample at a time up to that
 * point. finish() must come last, since a partly filled block reaches the sink only through a
 * flush.
 */
#include "melotar/SampleStream.h"

#include <cmath>

namespace melotar::cli {

SampleBlock::SampleBlock(SampleSink sink) : sink_(std::move(sink)) { samples_.reserve(kBlockSamples); }

void SampleBlock::flush() {
  if (samples_.empty()) return;
  sink_(samples_);
  samples_.clear();
}

SegmentSampleRenderer::SegmentSampleRenderer(int sampleRate, SampleSink sink, float gain)
    : clock_(sampleRate), synth_(sampleRate), block_(std::move(sink)) {
  synth_.setGain(gain);
}

void SegmentSampleRenderer::renderUntil(std::int64_t endTick, std::int64_t fromTick, int frequencyHz) {
  for (;;) {
    if (!sampleLooked_) {
      tickDue_ = clock_.advanceSample();
      sampleLooked_ = true;
    }
    if (tickDue_) {
      // The sample already looked at stays pending, so the next call resumes with it instead of
      // advancing the clock again; with endTick 10 this returns while tick_ is 9.
      if (tick_ + 1 >= endTick) return;
      ++tick_;
      frequencyHz_ = tick_ >= fromTick ? frequencyHz : 0;
    }
    block_.push(toPcm16(synth_.next(frequencyHz_)));
    sampleLooked_ = false;
  }
}

void SegmentSampleRenderer::add(const SoundSegment& segment) {
  renderUntil(segment.startTick + segment.durationTicks, segment.startTick, segment.frequencyHz);
}

void SegmentSampleRenderer::finish(std::int64_t totalTicks) {
  renderUntil(totalTicks, totalTicks, 0);
  block_.flush();
}

ZztSampleRenderer::ZztSampleRenderer(int sampleRate, SampleSink sink, float gain)
    : sampleRate_(sampleRate), synth_(sampleRate), block_(std::move(sink)) {
  synth_.setGain(gain);
}

void ZztSampleRenderer::add(const zzt::SpeakerSegment& segment) {
  endSeconds_ += segment.durationSeconds;
  // Rounding the running total keeps rounding errors from adding up: at 1000 Hz, two segments of
  // 0.0014 s end at samples 1 and 3.
  const auto endSample = static_cast<std::int64_t>(std::llround(endSeconds_ * sampleRate_));
  const int frequencyHz = static_cast<int>(std::lround(segment.frequencyHz));
  for (; samples_ < endSample; ++samples_) block_.push(toPcm16(synth_.next(frequencyHz)));
}

}  // namespace melotar::cli
