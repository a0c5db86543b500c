// Arbitrary music macro strings and tones on the virtual clock: every call is
// accepted or rejected with error 5 and nothing else, the queue never holds
// more than 38 entries, and its counters agree with what it holds.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "FuzzSupport.h"
#include "common/RunTimeError.h"
#include "sound/QueuedToneOutput.h"
#include "sound/VirtualClockSpeaker.h"

using namespace melotar;

namespace {

void checkCounters(const QueuedToneOutput& tone) {
  fuzz::check(tone.queuedEntries() >= 0 && tone.queuedEntries() <= 38, "at most 38 entries queued");
  fuzz::check(tone.pendingNotes() >= 0 && tone.pendingNotes() <= tone.queuedEntries(),
              "pending notes are queued entries");
  fuzz::check(tone.ticksLeft() >= 0 && tone.ticksLeft() <= 65535, "ticks left fit an entry");
}

}  // namespace

// Input: commands separated by LF. A command starting with byte 1 is a tone
// (two bytes of frequency, four bytes of float duration); 2 advances the
// clock; anything else is a music macro string.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VirtualClockSpeaker speaker;
  QueuedToneOutput tone(speaker);
  std::string_view input(reinterpret_cast<const char*>(data), size);
  int commands = 0;
  while (!input.empty() && commands++ < 64) {
    std::size_t end = input.find('\n');
    std::string_view command = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
    try {
      if (!command.empty() && command[0] == 1 && command.size() >= 7) {
        std::int16_t frequency;
        float duration;
        std::memcpy(&frequency, command.data() + 1, sizeof frequency);
        std::memcpy(&duration, command.data() + 3, sizeof duration);
        // Keep virtual waits short: a long tone in foreground mode makes the
        // next call run its ticks.
        if (duration > 200.0f) duration = 200.0f;
        tone.playTone(frequency, duration);
      } else if (!command.empty() && command[0] == 2) {
        speaker.advanceTicks(command.size() * 37);
      } else {
        tone.playMusic(command);
      }
    } catch (const RunTimeError& e) {
      fuzz::check(e.number() == err::kIllegalFunctionCall, "the tone output rejects only with error 5");
    }
    checkCounters(tone);
    const MusicSettings s = tone.settings();
    fuzz::check(s.tempo >= 32 && s.tempo <= 255, "tempo in range");
    fuzz::check(s.noteLength >= 1 && s.noteLength <= 64, "length in range");
    fuzz::check(s.octave >= 0 && s.octave <= 6, "octave in range");
  }
  speaker.runUntilIdle();
  fuzz::check(tone.pendingNotes() == 0 && tone.queuedEntries() == 0, "the queue runs dry");
  return 0;
}
