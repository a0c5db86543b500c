#pragma once
// Speaker timelines turned into samples as they arrive, a block at a time,
// so a render holds a few kilobytes of sound whatever its length. The
// tone output's segments (in playback ticks) and the game engine's (in
// seconds) each have their renderer; both hand blocks of 16-bit samples on.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "music/ZztEngine.h"
#include "platform/SquareWaveSynth.h"

namespace melotar::cli {

using SampleSink = std::function<void(std::span<const std::int16_t>)>;

// Collects samples and hands them on in blocks.
class SampleBlock {
 public:
  explicit SampleBlock(SampleSink sink);
  void push(std::int16_t sample) {
    samples_.push_back(sample);
    if (samples_.size() == kBlockSamples) flush();
  }
  void flush();

 private:
  static constexpr std::size_t kBlockSamples = 16 * 1024;
  SampleSink sink_;
  std::vector<std::int16_t> samples_;
};

// The samples of tone-output segments, the same as renderSegments gives for
// the whole timeline: segments come in order, the gaps between them silent.
class SegmentSampleRenderer {
 public:
  // `gain` scales the samples (1 the normal level).
  SegmentSampleRenderer(int sampleRate, SampleSink sink, float gain = 1.0f);
  void add(const SoundSegment& segment);
  // Renders up to `totalTicks` and hands the last block on.
  void finish(std::int64_t totalTicks);

 private:
  // Emits samples while their tick is below `endTick`; ticks from `fromTick`
  // on sound at `frequencyHz`, those before it are silent.
  void renderUntil(std::int64_t endTick, std::int64_t fromTick, int frequencyHz);

  TickClock clock_;
  SquareWaveSynth synth_;
  SampleBlock block_;
  std::int64_t tick_ = -1;
  int frequencyHz_ = 0;
  bool tickDue_ = false;       // the next sample starts tick_ + 1
  bool sampleLooked_ = false;  // tickDue_ holds for the next sample
};

// The samples of the game engine's segments, each edge on the nearest sample
// of its exact time.
class ZztSampleRenderer {
 public:
  ZztSampleRenderer(int sampleRate, SampleSink sink, float gain = 1.0f);
  void add(const zzt::SpeakerSegment& segment);
  void finish() { block_.flush(); }

 private:
  int sampleRate_;
  SquareWaveSynth synth_;
  SampleBlock block_;
  double endSeconds_ = 0;
  std::int64_t samples_ = 0;
};

}  // namespace melotar::cli
