// How fast a long music macro string renders offline on the virtual clock,
// as a multiple of real time ("x_realtime": seconds of sound per second).
#include <benchmark/benchmark.h>

#include <string>

#include "sound/QueuedToneOutput.h"
#include "sound/VirtualClockSpeaker.h"

namespace {

using namespace melotar;

// About 60 s of music: scales with drums-like short tones in between.
std::string longTune() {
  std::string tune = "MB T137 L16 O3";
  for (int bar = 0; bar < 40; ++bar) tune += "CDEFGAB>C<BAGFEDC L32 C#D#F#G#A# L16 ";
  return tune;
}

void BM_RenderLongMacro(benchmark::State& state) {
  const std::string tune = longTune();
  double soundSeconds = 0;
  for (auto _ : state) {
    VirtualClockSpeaker speaker(48000);
    QueuedToneOutput out(speaker);
    out.playMusic(tune);  // waits for room on the virtual clock as it goes
    speaker.runUntilIdle();
    auto samples = speaker.renderSamples();
    benchmark::DoNotOptimize(samples.data());
    soundSeconds += static_cast<double>(samples.size()) / 48000.0;
  }
  state.counters["x_realtime"] = benchmark::Counter(soundSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderLongMacro)->Unit(benchmark::kMillisecond);

void BM_QueueOnlyLongMacro(benchmark::State& state) {
  const std::string tune = longTune();
  double soundSeconds = 0;
  for (auto _ : state) {
    VirtualClockSpeaker speaker(48000);
    QueuedToneOutput out(speaker);
    out.playMusic(tune);
    speaker.runUntilIdle();
    soundSeconds += std::chrono::duration<double>(speaker.now()).count();
  }
  state.counters["x_realtime"] = benchmark::Counter(soundSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QueueOnlyLongMacro)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
