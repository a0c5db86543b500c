/*
 * Turns timed segments of sound into 16-bit samples and passes them to a sink in blocks. Each
 * renderer keeps the sample position it has reached and asks the synth only for the distance to
 * the next edge, so rounding to whole samples does not add up over a song. Segments must come in
 * time order, and finish() must come last, or a partly filled block stays behind.
 */
#include "melotar/render/SampleStream.h"

#include <algorithm>
#include <cmath>

namespace melotar {

SampleBlock::SampleBlock(SampleSink sink) : sink_(std::move(sink)), samples_(kBlockSamples) {}

void SampleBlock::render(SquareWaveSynth& synth, int frequencyHz, std::int64_t count) {
  while (count > 0) {
    // Caps the run at the space left: with 16000 samples held and 1000 wanted, 384 go in, the
    // block is flushed and the other 616 start the next one.
    const std::size_t run = std::min(static_cast<std::size_t>(count), kBlockSamples - filled_);
    synth.renderPcm(frequencyHz, std::span<std::int16_t>(samples_.data() + filled_, run));
    filled_ += run;
    count -= static_cast<std::int64_t>(run);
    if (filled_ == kBlockSamples) flush();
  }
}

void SampleBlock::flush() {
  if (filled_ == 0) return;
  // The span points into a buffer that later samples overwrite, so a sink that keeps them must
  // copy them.
  sink_(std::span<const std::int16_t>(samples_.data(), filled_));
  filled_ = 0;
}

SegmentSampleRenderer::SegmentSampleRenderer(int sampleRate, SampleSink sink, float gain)
    : sampleRate_(sampleRate), synth_(sampleRate), block_(std::move(sink)) {
  synth_.setGain(gain);
}

void SegmentSampleRenderer::renderTicks(std::int64_t endTick, int frequencyHz) {
  if (endTick <= ticksDone_) return;
  // Tick n begins on sample samplesForTicks(n), as the speaker's tick clock has it.
  const std::int64_t endSample = samplesForTicks(endTick, sampleRate_);
  block_.render(synth_, frequencyHz, endSample - samplesDone_);
  samplesDone_ = endSample;
  ticksDone_ = endTick;
}

void SegmentSampleRenderer::renderUntil(std::int64_t endTick, std::int64_t fromTick, int frequencyHz) {
  // With ticks below 10 done, a segment from 12 to 15 gets ticks 10 and 11 as silence, then 12 to
  // 14 as tone.
  renderTicks(std::min(fromTick, endTick), 0);
  renderTicks(endTick, frequencyHz);
}

void SegmentSampleRenderer::add(const SoundSegment& segment) {
  renderUntil(segment.startTick + segment.durationTicks, segment.startTick, segment.frequencyHz);
}

void SegmentSampleRenderer::finish(std::int64_t totalTicks) {
  renderUntil(totalTicks, totalTicks, 0);
  block_.flush();
}

std::int64_t ZztSampleClock::endOfNext(double durationSeconds) {
  endSeconds_ += durationSeconds;
  // Rounds the running sum, not the duration: at 1000 samples a second, three segments of 0.0004 s
  // end on samples 0, 1 and 1.
  return static_cast<std::int64_t>(std::llround(endSeconds_ * sampleRate_));
}

ZztSampleRenderer::ZztSampleRenderer(int sampleRate, SampleSink sink, float gain)
    : clock_(sampleRate), synth_(sampleRate), block_(std::move(sink)) {
  synth_.setGain(gain);
}

void ZztSampleRenderer::add(const zzt::SpeakerSegment& segment) {
  // The clock moves on before the early return, so a segment too short to reach a new sample still
  // shifts the later edges.
  const std::int64_t endSample = clock_.endOfNext(segment.durationSeconds);
  const int frequencyHz = static_cast<int>(std::lround(segment.frequencyHz));
  if (endSample <= samples_) return;
  block_.render(synth_, frequencyHz, endSample - samples_);
  samples_ = endSample;
}

}  // namespace melotar
