// Real-time playback against the virtual clock, for the speaker MELOTAR_AUDIO
// chooses (bench/sound.sh runs it per speaker):
//   bench_sound_drift drift OFFLINE.wav
//     plays a 60-line song with drums through jukebox's translator, prints how
//     far each line's end strays from the same moment on the virtual clock
//     (program side, in playback ticks; goal 0 beyond one tick), and writes the
//     virtual clock's render to OFFLINE.wav for comparing with a recording.
//   bench_sound_drift latency COUNT
//     hands over COUNT notes, each after 300 ms of silence, and prints
//     "handover SECONDS" (CLOCK_MONOTONIC) just before each, for
//     bench/sound_latency.py to match with the first sample at the sink.
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "melotar/SongPlayback.h"
#include "music/Drums.h"
#include "music/SongNavigation.h"
#include "sound/QueuedToneOutput.h"
#include "sound/SoundFile.h"
#include "sound/SpeakerFactory.h"
#include "sound/VirtualClockSpeaker.h"

namespace {

using namespace melotar;

std::vector<std::string> SongWithDrums() {
  const char* lines[] = {"tcdeg0x", "s1212c+c-", "ic4x9g", "tgfed5x", "s6e7d8c", "t+cx-b2ag"};
  std::vector<std::string> song;
  for (int i = 0; i < 60; ++i) song.emplace_back(lines[i % 6]);
  return song;
}

// The output's clock at the end of every line.
std::vector<std::chrono::microseconds> PlaySong(ToneOutput& tone) {
  CollectionPlayState state;
  LoadDrumTable(state.drumTable);
  std::vector<std::chrono::microseconds> lineEnds;
  for (const std::string& line : SongWithDrums()) {
    melotar::PlayLineAsJukebox(state, tone, line);
    lineEnds.push_back(tone.now());
  }
  return lineEnds;
}

double Ticks(std::chrono::microseconds time) {
  return static_cast<double>(time.count()) * 1e-6 * kTimerInputHz / kTickDivisor;
}

// Real ticks per virtual tick, fitted by least squares through the origin.
double ClockRate(const std::vector<double>& virtualTicks, const std::vector<double>& realTicks) {
  double both = 0.0, virtualSquared = 0.0;
  for (std::size_t i = 0; i < virtualTicks.size(); ++i) {
    both += virtualTicks[i] * realTicks[i];
    virtualSquared += virtualTicks[i] * virtualTicks[i];
  }
  return virtualSquared > 0.0 ? both / virtualSquared : 1.0;
}

// The line end furthest from its virtual time run at `rate`, in ticks.
double LargestDrift(const std::vector<double>& virtualTicks, const std::vector<double>& realTicks, double rate) {
  double worst = 0.0;
  for (std::size_t i = 0; i < virtualTicks.size(); ++i) {
    const double drift = realTicks[i] - virtualTicks[i] * rate;
    if (std::abs(drift) > std::abs(worst)) worst = drift;
  }
  return worst;
}

int Drift(const char* offlinePath) {
  VirtualClockSpeaker virtualClock;
  std::vector<std::chrono::microseconds> expected;
  {
    QueuedToneOutput tone(virtualClock);
    expected = PlaySong(tone);
    virtualClock.runUntilIdle();
  }
  writeSoundFile(offlinePath, virtualClock.renderSamples(), virtualClock.sampleRate());

  SpeakerChoice choice = makeSpeakerFromEnvironment();
  for (const std::string& notice : choice.closingNotices()) std::fprintf(stderr, "%s\n", notice.c_str());
  std::vector<std::chrono::microseconds> actual;
  {
    QueuedToneOutput tone(*choice.speaker);
    actual = PlaySong(tone);
    tone.waitForNoPendingNotes(std::chrono::seconds(5));
    tone.waitUntilIdle(std::chrono::seconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::vector<double> virtualTicks, realTicks;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    virtualTicks.push_back(Ticks(expected[i] - expected[0]));
    realTicks.push_back(Ticks(actual[i] - actual[0]));
  }
  const double rate = ClockRate(virtualTicks, realTicks);
  std::printf("program side, %zu line ends: largest drift %+.2f ticks, at the last line %+.2f ticks (%.1f s)\n",
              actual.size(), LargestDrift(virtualTicks, realTicks, 1.0), realTicks.back() - virtualTicks.back(),
              Ticks(expected.back()) * kTickDivisor / kTimerInputHz);
  // A device plays by its own crystal, which the steady clock sees as a
  // steady drift; what is left beside that is the program's own.
  std::printf("  the speaker's clock against the steady clock: %+.0f ppm; largest drift beside it %+.2f ticks\n",
              (1.0 / rate - 1.0) * 1e6, LargestDrift(virtualTicks, realTicks, rate));
  return 0;
}

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int Latency(int count) {
  SpeakerChoice choice = makeSpeakerFromEnvironment();
  QueuedToneOutput tone(*choice.speaker);
  for (int i = 0; i < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::printf("handover %.6f\n", MonotonicSeconds());
    std::fflush(stdout);
    tone.playMusic("MF T120 L16 O4 C");
  }
  tone.waitUntilIdle(std::chrono::seconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "drift" && argc == 3) return Drift(argv[2]);
  if (mode == "latency" && argc == 3) return Latency(std::atoi(argv[2]));
  std::fprintf(stderr, "usage: bench_sound_drift drift OFFLINE.wav | latency COUNT\n");
  return 2;
}
