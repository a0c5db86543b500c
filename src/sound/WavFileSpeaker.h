#pragma once
// A real-time speaker that writes what sounds to a 16-bit PCM WAV file. A
// thread renders blocks of samples at the pace of the steady clock; the
// ticks fall on exact sample positions inside each block, as on the device.
// The recording starts with the first sound and keeps the real timeline,
// silences included, except that an idle speaker is recorded for at most a
// second, so a program left waiting does not fill the disk. A write that
// fails ends the recording, never the clock: the program plays on and is
// told once it ends, with the moment the recording ended.
//
// The file is written like every other output (WholeFile): to a temporary
// file beside the name, renamed onto it when the speaker closes (an ending
// signal renames what was recorded so far, its header kept true after every
// write). An existing file is replaced only when it is a WAV file itself (an
// earlier recording), so a collection, a world or any other file named by
// mistake is never touched; another user's symbolic link is refused.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "platform/WholeFile.h"
#include "sound/ClockThreadSpeaker.h"
#include "sound/SoundFile.h"
#include "sound/SquareWaveSynth.h"

namespace melotar {

// Whether these first bytes of a file are those of a WAV file.
bool IsWavRecording(std::string_view firstBytes);

class WavFileSpeaker final : public ClockThreadSpeaker {
 public:
  static constexpr int kSampleRate = kDeviceSampleRate;
  static constexpr int kBlockFrames = kDeviceBlockFrames;  // as the device buffer
  static constexpr int kIdleFramesKept = kSampleRate;

  // Writes one block; throws when it cannot.
  using BlockWriter = std::function<void(std::span<const std::int16_t>)>;

  // When a block is rendered: when its first sample is due by the steady
  // clock, or at once after the one before, time then being the samples
  // rendered, so a test runs the speaker's rules on that clock alone.
  enum class Pace { RealTime, SampleClock };

  // Throws TargetRefused for a name the rule above refuses, RunTimeError 75
  // when the file cannot be created.
  explicit WavFileSpeaker(const std::filesystem::path& path);
  // Records through `write`; `name` stands for the recording in messages.
  WavFileSpeaker(std::string name, BlockWriter write, Pace pace = Pace::RealTime);
  ~WavFileSpeaker() override;

  int leadTicks() const override { return leadTicksForBlock(kBlockFrames, kSampleRate); }
  // Tells that the recording was cut short (when, and why), or could not be
  // put in place.
  std::string closingNotice() const override;

  // Frames handed to the writer so far, and blocks rendered, recorded or not.
  std::int64_t framesRecorded() const { return framesRecorded_.load(); }
  std::int64_t blocksRendered() const { return blocksRendered_.load(); }

 private:
  void run() override;
  void closed() override;
  // Whether a block just rendered goes into the recording.
  bool keepBlock(bool idle);
  void record(std::span<const std::int16_t> block);

  std::unique_ptr<WholeFile> output_;
  std::unique_ptr<SoundFileWriter> file_;
  std::string name_;
  BlockWriter write_;
  TickClock tickClock_{kSampleRate};
  SquareWaveSynth synth_{kSampleRate};
  bool started_ = false;         // the first sound has come (thread only)
  std::int64_t idleFrames_ = 0;  // of silence with the tick stopped, in a row (thread only)
  Pace pace_ = Pace::RealTime;
  std::atomic<std::int64_t> framesRecorded_{0};
  std::atomic<std::int64_t> blocksRendered_{0};
  mutable std::mutex failureMutex_;
  std::string failure_;            // why the recording ended early
  std::int64_t cutAtSeconds_ = 0;  // since the epoch, when it did
  std::string saveFailure_;        // why the file could not be put in place
};

}  // namespace melotar
