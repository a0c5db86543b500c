#include "music/NotationTranslator.h"

#include "common/RunTimeError.h"
#include "music/Drums.h"

namespace melotar {

namespace {

// Each string goes to the tone output in a call of its own. A string the
// tone output refuses as malformed (a length above 64) queues nothing; the
// symbol carries on rather than ending playback.
void handOver(ToneOutput& tone, std::string_view text) {
  try {
    tone.playMusic(text);
  } catch (const RunTimeError& error) {
    if (error.number() != err::kIllegalFunctionCall) throw;
  }
}

// A command letter followed by a number in plain decimal.
std::string withNumber(std::string_view command, std::int32_t value) {
  std::string text(command);
  text += std::to_string(value);
  return text;
}

// Without meters to redraw, one wait covers the whole symbol.
constexpr std::chrono::hours kUnpacedWait{1};

void waitForQueue(ToneOutput& tone, const MeterRedraw& redraw) {
  if (!redraw) {
    while (tone.pendingNotes() > 0) tone.waitForNoPendingNotes(kUnpacedWait);
    return;
  }
  auto deadline = tone.now() + kClockTick;
  while (tone.pendingNotes() > 0) {
    auto now = tone.now();
    if (now >= deadline) {
      if (redraw) redraw();
      deadline = tone.now() + kClockTick;
      continue;
    }
    tone.waitForNoPendingNotes(deadline - now);
  }
}

// What a symbol plays, as music macro strings and drum tones for a tone output.
class ToneOutputReceiver {
 public:
  ToneOutputReceiver(ToneOutput& tone, const MeterRedraw& redraw) : tone_(tone), redraw_(redraw) {}

  void startSymbol() { handOver(tone_, "mb"); }
  void setLength(std::int32_t length) { handOver(tone_, withNumber("L", length)); }
  void note(char letter, char accidental, std::int32_t length) {
    handOver(tone_, NoteString(letter, accidental, length));
  }
  void octaveUp() { handOver(tone_, ">"); }
  void octaveDown() { handOver(tone_, "<"); }
  void rest(std::int32_t length) { handOver(tone_, withNumber("P", length)); }
  void drum(TranslatorState& state, int digit) { PlayDrum(state, tone_, digit); }
  void drumRest(std::int32_t length) { handOver(tone_, withNumber("p", length)); }
  void endSymbol() { waitForQueue(tone_, redraw_); }

 private:
  ToneOutput& tone_;
  const MeterRedraw& redraw_;
};

}  // namespace

std::string NoteString(char letter, char accidental, std::int32_t length) {
  // The notes the tone output lacks, by their replacements.
  std::string_view note;
  std::string_view after;
  if (letter == 'C' && accidental == '-') {
    note = "<B";
    after = ">";
  } else if ((letter == 'F' && accidental == '-') || (letter == 'E' && accidental == '+')) {
    note = "F";
  } else if (letter == 'B' && accidental == '+') {
    note = ">C";
    after = "<";
  }
  std::string text;
  if (note.empty()) {
    text += letter;
    if (accidental != '\0') text += accidental;
  } else {
    text = note;
  }
  text += std::to_string(length);
  text += after;
  return text;
}

void StartMusicLine(TranslatorState& state, ToneOutput& tone) {
  tone.playMusic(kLineResetString);
  ResetNotationState(state);
}

void PlaySymbol(TranslatorState& state, ToneOutput& tone, std::string_view musicLine, std::int32_t& symbolPosition,
                const MeterRedraw& redraw) {
  ToneOutputReceiver receiver(tone, redraw);
  TranslateSymbol(state, receiver, musicLine, symbolPosition);
}

}  // namespace melotar
