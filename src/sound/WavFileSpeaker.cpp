#include "sound/WavFileSpeaker.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>

#include "sound/SampleBlock.h"

namespace melotar {

namespace {
constexpr std::chrono::nanoseconds kBlockDuration{WavFileSpeaker::kBlockFrames * 1'000'000'000LL /
                                                  WavFileSpeaker::kSampleRate};
}  // namespace

WavFileSpeaker::WavFileSpeaker(const std::filesystem::path& path)
    : file_(std::make_unique<SoundFileWriter>(path, kSampleRate)), name_(path.string()) {
  write_ = [this](std::span<const std::int16_t> block) { file_->write(block); };
}

WavFileSpeaker::WavFileSpeaker(std::string name, BlockWriter write)
    : name_(std::move(name)), write_(std::move(write)) {}

WavFileSpeaker::~WavFileSpeaker() { close(); }

std::string WavFileSpeaker::closingNotice() const {
  std::lock_guard lock(failureMutex_);
  if (failure_.empty()) return {};
  return "the recording " + name_ + " was cut short: " + failure_;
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
    if (!failure_.empty()) return;
  }
  try {
    write_(block);
    framesRecorded_ += static_cast<std::int64_t>(block.size());
  } catch (const std::exception& error) {
    // A full disk ends the recording; the clock goes on for the program.
    std::lock_guard lock(failureMutex_);
    failure_ = error.what();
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
    if (now - due > kBlockDuration) {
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
  }
}

}  // namespace melotar
