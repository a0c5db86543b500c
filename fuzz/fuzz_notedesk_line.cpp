// Arbitrary music lines through notedesk's line player on the virtual clock:
// nothing it hands the tone output ends the program, and every strike names a
// note letter, a drum digit or something that lights no bar.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "music/LinePlayer.h"
#include "sound/QueuedToneOutput.h"
#include "sound/VirtualClockSpeaker.h"

using namespace melotar;

namespace {

class CountingStriker : public notedesk::NoteStriker {
 public:
  void strike(std::string_view value) override {
    ++strikes;
    const bool note = !value.empty() && value[0] >= 'a' && value[0] <= 'g' && value.size() <= 2;
    const bool drum = value.size() == 1 && value[0] >= '0' && value[0] <= '9';
    const bool rest = !value.empty() && value[0] == 'p';
    fuzz::check(value.empty() || note || drum || rest, "a strike names a note, a drum, a rest or nothing");
  }
  int strikes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  VirtualClockSpeaker speaker;
  QueuedToneOutput tone(speaker);
  CountingStriker striker;
  const std::string line(reinterpret_cast<const char*>(data), size);
  notedesk::PlayMusicLine(line, tone, striker);
  fuzz::check(striker.strikes <= static_cast<int>(size) + 1, "at most one strike per symbol and a last one");
  speaker.runUntilIdle();
  fuzz::check(tone.queuedEntries() == 0, "the queue runs dry");
  return 0;
}
