// Plays about 10 s of notes in foreground mode through a real-time speaker
// (the silent clock unless MELOTAR_AUDIO says otherwise) and reports:
//  - CPU used by the whole process as a share of one core (goal < 2 %);
//  - drift of the playback against the ideal tick count (goal < 0.5 %),
//    measured between the returns of the first and last foreground calls,
//    which each come when a note has one tick left.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sound/QueuedToneOutput.h"
#include "sound/SilentClockSpeaker.h"
#include "sound/SpeakerFactory.h"

namespace {

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main() {
  using namespace melotar;
  using Clock = std::chrono::steady_clock;
  std::unique_ptr<Speaker> speaker =
      std::getenv("MELOTAR_AUDIO") ? makeSpeakerFromEnvironment().speaker : std::make_unique<SilentClockSpeaker>();
  QueuedToneOutput out(std::move(speaker));
  // T120 L16 normal: 50 units, a tone of 43 and a gap of 6 units.
  out.playMusic("MF T120 L16 MN");
  int ticksPerNote = 0;
  for (const ToneEntry& entry : noteParts(1047, unitsForLength(120, 16), Articulation::Normal).view())
    ticksPerNote += entry.ticks;
  const int notes = 82;  // 82 x 73 ticks = 10.27 s
  const char* scale[] = {"C", "D", "E", "F", "G", "A", "B"};
  double cpuStart = cpuSeconds();
  auto wallStart = Clock::now();
  Clock::time_point firstReturn, lastReturn;
  for (int i = 0; i < notes; ++i) {
    out.playMusic(scale[i % 7]);
    if (i == 0) firstReturn = Clock::now();
    lastReturn = Clock::now();
  }
  out.waitForNoPendingNotes(std::chrono::seconds(5));
  auto wallEnd = Clock::now();
  double cpu = cpuSeconds() - cpuStart;
  double wall = std::chrono::duration<double>(wallEnd - wallStart).count();

  const double tickSeconds = 2048.0 / 1193180.0;
  double ideal = (notes - 1) * ticksPerNote * tickSeconds;
  double measured = std::chrono::duration<double>(lastReturn - firstReturn).count();
  std::printf("played %d notes in %.3f s of wall time\n", notes, wall);
  std::printf("cpu_share_of_one_core_percent %.3f\n", 100.0 * cpu / wall);
  std::printf("drift_percent %.4f (measured %.4f s, ideal %.4f s)\n", 100.0 * (measured - ideal) / ideal, measured,
              ideal);
  return 0;
}
