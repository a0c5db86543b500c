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
#include "sound/SquareWaveSynth.h"

namespace melotar {

using SampleSink = std::function<void(std::span<const std::int16_t>)>;

// Collects samples and hands them on in blocks.
class SampleBlock {
 public:
  explicit SampleBlock(SampleSink sink);
  // `count` samples of `synth` while `frequencyHz` sounds, straight into the block.
  void render(SquareWaveSynth& synth, int frequencyHz, std::int64_t count);
  void flush();

 private:
  static constexpr std::size_t kBlockSamples = 16 * 1024;
  SampleSink sink_;
  std::vector<std::int16_t> samples_;
  std::size_t filled_ = 0;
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
  // Emits the samples of the ticks below `endTick` not yet emitted; ticks
  // from `fromTick` on sound at `frequencyHz`, those before it are silent.
  void renderUntil(std::int64_t endTick, std::int64_t fromTick, int frequencyHz);
  // Emits the samples up to the first of tick `endTick` at `frequencyHz`.
  void renderTicks(std::int64_t endTick, int frequencyHz);

  int sampleRate_;
  SquareWaveSynth synth_;
  SampleBlock block_;
  std::int64_t ticksDone_ = 0;  // ticks whose samples are all emitted
  std::int64_t samplesDone_ = 0;
};

// Where the game engine's segments end in samples: each edge on the nearest
// sample of its exact time, the segments' durations summed in order.
class ZztSampleClock {
 public:
  explicit ZztSampleClock(int sampleRate) : sampleRate_(sampleRate) {}
  // The sample on which the next segment, `durationSeconds` long, ends.
  std::int64_t endOfNext(double durationSeconds);

 private:
  int sampleRate_;
  double endSeconds_ = 0;
};

// The samples of the game engine's segments, each edge on the nearest sample
// of its exact time.
class ZztSampleRenderer {
 public:
  ZztSampleRenderer(int sampleRate, SampleSink sink, float gain = 1.0f);
  void add(const zzt::SpeakerSegment& segment);
  void finish() { block_.flush(); }

 private:
  ZztSampleClock clock_;
  SquareWaveSynth synth_;
  SampleBlock block_;
  std::int64_t samples_ = 0;
};

}  // namespace melotar
