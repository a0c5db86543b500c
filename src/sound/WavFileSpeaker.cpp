#include "sound/WavFileSpeaker.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>

#include "sound/SampleBlock.h"

namespace melotar {

namespace {
constexpr std::chrono::nanoseconds kBlockDuration{WavFileSpeaker::kBlockFrames * 1'000'000'000LL /
                                                  WavFileSpeaker::kSampleRate};

WholeFileRules RecordingRules() {
  WholeFileRules rules;
  rules.replace = true;
  rules.replaceable = IsWavRecording;
  rules.keptOnEnding = true;
  return rules;
}

// "12:34:56 (1:05 into the recording)", as the lost device's notice says when.
std::string WhenCut(std::int64_t atSeconds, std::int64_t frames) {
  const auto when = static_cast<std::time_t>(atSeconds);
  std::tm local{};
  localtime_r(&when, &local);
  char clock[16];
  std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
  const long long into = frames / WavFileSpeaker::kSampleRate;
  char text[64];
  std::snprintf(text, sizeof text, "%s (%lld:%02lld into the recording)", clock, into / 60, into % 60);
  return text;
}
}  // namespace

bool IsWavRecording(std::string_view firstBytes) {
  return firstBytes.size() >= 12 && firstBytes.substr(0, 4) == "RIFF" && firstBytes.substr(8, 4) == "WAVE";
}

WavFileSpeaker::WavFileSpeaker(const std::filesystem::path& path)
    : output_(std::make_unique<WholeFile>(path.string(), RecordingRules())),
      file_(std::make_unique<SoundFileWriter>(output_->descriptor(), kSampleRate)),
      name_(path.string()) {
  write_ = [this](std::span<const std::int16_t> block) { file_->write(block); };
}

WavFileSpeaker::WavFileSpeaker(std::string name, BlockWriter write, Pace pace)
    : name_(std::move(name)), write_(std::move(write)), pace_(pace) {}

WavFileSpeaker::~WavFileSpeaker() { close(); }

std::string WavFileSpeaker::closingNotice() const {
  std::lock_guard lock(failureMutex_);
  std::string notice;
  if (!failure_.empty())
    notice = "the recording " + name_ + " was cut short at " + WhenCut(cutAtSeconds_, framesRecorded_.load()) + ": " +
             failure_;
  if (!saveFailure_.empty()) {
    if (!notice.empty()) notice += "; ";
    notice += "the recording " + name_ + " could not be saved: " + saveFailure_;
  }
  return notice;
}

void WavFileSpeaker::closed() {
  if (!output_ || !file_) return;
  // Closing the sound file writes its header's last lengths.
  file_.reset();
  try {
    output_->commit();
  } catch (const std::exception& error) {
    std::lock_guard lock(failureMutex_);
    saveFailure_ = error.what();
  }
}

bool WavFileSpeaker::keepBlock(bool idle) {
  if (!idle) {
    started_ = true;
    idleFrames_ = 0;
    return true;
  }
  if (!started_) return false;
  idleFrames_ += kBlockFrames;
  return idleFrames_ <= kIdleFramesKept;
}

void WavFileSpeaker::record(std::span<const std::int16_t> block) {
  {
    std::lock_guard lock(failureMutex_);
    // Once saved, a speaker opened again records no more.
    if (!failure_.empty() || (output_ && !file_)) return;
  }
  try {
    write_(block);
    framesRecorded_ += static_cast<std::int64_t>(block.size());
  } catch (const std::exception& error) {
    // A full disk ends the recording; the clock goes on for the program.
    std::lock_guard lock(failureMutex_);
    failure_ = error.what();
    cutAtSeconds_ =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  }
}

void WavFileSpeaker::run() {
  std::array<std::int16_t, kBlockFrames> block{};
  SampleBlockRenderer renderer(tickClock_, synth_, gate_, *listener_);
  auto firstBlock = std::chrono::steady_clock::now();
  for (std::int64_t n = 0;; ++n) {
    // Block n is rendered when its first sample is due.
    auto due = firstBlock + std::chrono::nanoseconds(n * kBlockFrames * 1'000'000'000LL / kSampleRate);
    // A thread that fell behind by more than a block takes up the pace from
    // now instead of rendering blocks back to back, which would leave the
    // program no time to queue what the next block needs.
    const auto now = std::chrono::steady_clock::now();
    if (pace_ == Pace::SampleClock || now - due > kBlockDuration) {
      firstBlock = now - std::chrono::nanoseconds(n * kBlockFrames * 1'000'000'000LL / kSampleRate);
      due = now;
    }
    {
      std::unique_lock lock(gate_.mutex());
      if (gate_.changed().wait_until(lock, due, [this] { return quit_; })) return;
    }
    const bool ranBefore = gate_.running();
    renderer.render(block, gain());
    const bool silent = std::all_of(block.begin(), block.end(), [](std::int16_t s) { return s == 0; });
    if (keepBlock(silent && !ranBefore && !gate_.running())) record(block);
    ++blocksRendered_;
  }
}

}  // namespace melotar
