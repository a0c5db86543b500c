#pragma once
// A real-time speaker that writes what sounds to a 16-bit PCM WAV file. A
// thread renders blocks of samples at the pace of the steady clock; the
// ticks fall on exact sample positions inside each block, as on the device.
// Silence is written too, so the file keeps the real timeline.
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/RealTimeSpeaker.h"
#include "platform/SoundFile.h"
#include "platform/SquareWaveSynth.h"
#include "platform/TickGate.h"

namespace melotar {

class WavFileSpeaker final : public RealTimeSpeaker {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kBlockFrames = 512;  // as the device buffer: about 11 ms
  // Throws RunTimeError 75 when the file cannot be created.
  explicit WavFileSpeaker(const std::filesystem::path& path);
  ~WavFileSpeaker() override;

  void open(TickListener& listener) override;
  void close() override;
  void start() override;
  void stop() override;

 private:
  void run();

  SoundFileWriter writer_;
  TickGate gate_;
  TickClock tickClock_{kSampleRate};
  SquareWaveSynth synth_{kSampleRate};
  TickListener* listener_ = nullptr;
  bool quit_ = false;  // under gate_.mutex()
  std::thread thread_;
};

}  // namespace melotar
