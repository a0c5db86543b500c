// jukebox: the full-screen player. Shows the player on the terminal, plays
// through the speaker that MELOTAR_AUDIO chooses, and prints its closing
// messages on the normal screen once the terminal is restored.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>

#include "common/QueuedToneOutput.h"
#include "common/RunTimeError.h"
#include "platform/NcursesTerminal.h"
#include "platform/SpeakerFactory.h"
#include "platform/TextScreen.h"
#include "player/ErrorPolicy.h"
#include "player/Jukebox.h"
#include "player/PlayerIo.h"

namespace {

// Milliseconds since midnight: the time of day seeds the random numbers.
std::uint32_t SeedFromTimeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto sinceMidnight = now - floor<days>(now);
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(sinceMidnight).count());
}

void PrintLines(const std::vector<std::string>& lines) {
  for (const auto& line : lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main() {
  using namespace melotar;
  JukeboxEnd end;
  try {
    QueuedToneOutput tones(makeSpeakerFromEnvironment());
    NcursesTerminal terminal;
    TextScreen screen;
    PlayerIo io{screen, terminal, tones};
    end = RunJukebox(io, SeedFromTimeOfDay);
    terminal.restore();
  } catch (const TerminalUnavailable& error) {
    std::fprintf(stderr, "jukebox: %s\n", error.what());
    return 1;
  } catch (const std::exception& error) {
    PrintLines(ErrorReport(error));
    return 1;
  }
  PrintLines(end.messages);
  return end.exitCode;
}
