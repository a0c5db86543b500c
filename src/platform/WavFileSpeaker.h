#pragma once
// A real-time speaker that writes what sounds to a 16-bit PCM WAV file. A
// thread renders blocks of samples at the pace of the steady clock; the
// ticks fall on exact sample positions inside each block, as on the device.
// Silence is written too, so the file keeps the real timeline.
#include <filesystem>
#include <memory>

#include "platform/ClockThreadSpeaker.h"
#include "platform/SoundFile.h"
#include "platform/SquareWaveSynth.h"

namespace melotar {

class WavFileSpeaker final : public ClockThreadSpeaker {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kBlockFrames = 512;  // as the device buffer: about 11 ms
  // Throws RunTimeError 75 when the file cannot be created.
  explicit WavFileSpeaker(const std::filesystem::path& path);
  ~WavFileSpeaker() override;
  int leadTicks() const override { return leadTicksForBlock(kBlockFrames, kSampleRate); }

 private:
  void run() override;

  SoundFileWriter writer_;
  TickClock tickClock_{kSampleRate};
  SquareWaveSynth synth_{kSampleRate};
};

}  // namespace melotar
