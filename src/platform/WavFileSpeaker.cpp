#include "platform/WavFileSpeaker.h"

#include <array>
#include <chrono>

#include "platform/SampleBlock.h"

namespace melotar {

WavFileSpeaker::WavFileSpeaker(const std::filesystem::path& path) : writer_(path, kSampleRate) {}

WavFileSpeaker::~WavFileSpeaker() { close(); }

void WavFileSpeaker::run() {
  std::array<std::int16_t, kBlockFrames> block{};
  SampleBlockRenderer renderer(tickClock_, synth_, gate_, *listener_);
  auto firstBlock = std::chrono::steady_clock::now();
  for (std::int64_t n = 0;; ++n) {
    // Block n is rendered when its first sample is due.
    auto due = firstBlock + std::chrono::nanoseconds(n * kBlockFrames * 1'000'000'000LL / kSampleRate);
    {
      std::unique_lock lock(gate_.mutex());
      if (gate_.changed().wait_until(lock, due, [this] { return quit_; })) return;
    }
    renderer.render(block);
    try {
      writer_.write(block);
    } catch (...) {
      // A full disk ends the recording, not the program.
      std::lock_guard lock(gate_.mutex());
      quit_ = true;
    }
  }
}

}  // namespace melotar
