#pragma once
// The sound card, through SDL2's audio subsystem alone (no video, no window).
// The device callback runs the playback tick from a sample accumulator, so
// ticks are sample-exact, and renders the band-limited square wave. Nothing
// SDL or ALSA prints reaches the terminal.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "sound/RealTimeSpeaker.h"
#include "sound/SampleBlock.h"
#include "sound/SquareWaveSynth.h"
#include "sound/TickGate.h"

namespace melotar {

class SdlAudioSpeaker final : public RealTimeSpeaker {
 public:
  static constexpr int kWantedSampleRate = kDeviceSampleRate;
  static constexpr int kBufferFrames = kDeviceBlockFrames;
  // The device speaker, or nullptr when no real output device opens.
  static std::unique_ptr<SdlAudioSpeaker> tryOpenDevice();
  ~SdlAudioSpeaker() override;

  void open(TickListener& listener) override;
  void close() override;
  void start() override;
  void stop() override;

  int sampleRate() const { return sampleRate_; }
  int leadTicks() const override { return leadTicksForBlock(blockFrames_, sampleRate_); }
  // Tells when the device went away while the program ran (the sound server
  // ended, the card was unplugged); the clock went on without sound.
  std::string closingNotice() const override;
  std::string soundTrouble() const override;

 private:
  SdlAudioSpeaker(unsigned deviceId, int sampleRate);
  static void callback(void* self, unsigned char* stream, int bytes);
  void fill(std::int16_t* samples, int frames);
  void noteIfLost();

  unsigned deviceId_;
  int sampleRate_;
  int blockFrames_ = kBufferFrames;  // as the device granted it
  TickGate gate_;
  TickClock tickClock_;
  SquareWaveSynth synth_;
  std::unique_ptr<SampleBlockRenderer> renderer_;  // while open, used by the callback only
  // Seconds since the epoch at which the device was first found lost; 0 while
  // it plays. Set by the callback, which SDL goes on calling at the device's
  // pace once the device is gone.
  std::atomic<std::int64_t> lostAtSeconds_{0};
  std::chrono::steady_clock::time_point openedAt_ = std::chrono::steady_clock::now();
  std::atomic<std::int64_t> lostAfterSeconds_{0};
};

}  // namespace melotar
