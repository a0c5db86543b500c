#include "music/NotationTranslator.h"

#include <cctype>
#include <cmath>

#include "common/AsciiText.h"
#include "common/RunTimeError.h"
#include "music/Drums.h"

namespace melotar {

namespace {

constexpr int kMaxOctaveCounter = 7;
constexpr int kTripletStart = 3;
constexpr float kDrumRestFactor = 1.4f;

// Each string goes to the tone output in a call of its own. A string the
// tone output refuses as malformed (a length above 64) queues nothing; the
// symbol carries on rather than ending playback.
void handOver(ToneOutput& tone, const std::string& text) {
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

char upperAt(std::string_view line, std::int32_t position) {
  if (position < 1 || static_cast<std::size_t>(position) > line.size()) return '\0';
  return asciiUpper(line[static_cast<std::size_t>(position - 1)]);
}

std::int32_t lengthOfSymbol(char symbol) {
  switch (symbol) {
    case 'T': return 32;
    case 'S': return 16;
    case 'I': return 8;
    case 'Q': return 4;
    case 'H': return 2;
    case 'W': return 1;
    case 'Y': return 64;
    default: return 0;
  }
}

bool isDrumDigit(char symbol) { return symbol >= '0' && symbol <= '9' && symbol != '3'; }

void playNote(TranslatorState& state, ToneOutput& tone, std::string_view line, std::int32_t& position, char letter) {
  state.meterLevels[static_cast<std::size_t>(letter - 'A' + 1)] = kMeterFullLevel;
  char accidental = '\0';
  char next = upperAt(line, position + 1);
  if (next == '#') {
    accidental = '+';
    ++position;
  } else if (next == '!') {
    accidental = '-';
    ++position;
  }
  std::int32_t& lengthValue = state.noteLengthValue;
  std::int32_t n = lengthValue;
  if (state.tripletCounter != kNoTripletPending) {
    handOver(tone, withNumber("L", 3 * lengthValue));
    n = 3 * lengthValue;
    --state.tripletCounter;
    if (state.tripletCounter == 0) {
      state.tripletCounter = kNoTripletPending;
      handOver(tone, withNumber("L", lengthValue));
      n = lengthValue;
    }
  }
  handOver(tone, NoteString(letter, accidental, n));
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

std::int32_t DottedLength(std::int32_t length) {
  double value = length - length / 4.0;
  // The default rounding mode rounds halves to the even neighbour.
  return static_cast<std::int32_t>(std::nearbyint(value));
}

std::int32_t DrumRestLength(std::int32_t length) {
  return static_cast<std::int32_t>(std::floor(static_cast<double>(length) * static_cast<double>(kDrumRestFactor)));
}

void StartMusicLine(TranslatorState& state, ToneOutput& tone) {
  tone.playMusic(kLineResetString);
  state.noteLengthValue = kLineStartLengthValue;
  state.octaveCounter = kLineStartOctave;
  state.tripletCounter = kNoTripletPending;
}

void PlaySymbol(TranslatorState& state, ToneOutput& tone, std::string_view musicLine, std::int32_t& symbolPosition,
                const MeterRedraw& redraw) {
  handOver(tone, "mb");
  char symbol = upperAt(musicLine, symbolPosition);
  bool drumPlayed = false;
  std::int32_t& lengthValue = state.noteLengthValue;

  if (symbol >= 'A' && symbol <= 'G') {
    playNote(state, tone, musicLine, symbolPosition, symbol);
  } else if (std::int32_t length = lengthOfSymbol(symbol); length != 0) {
    handOver(tone, withNumber("L", length));
    lengthValue = length;
  } else if (symbol == '.') {
    lengthValue = DottedLength(lengthValue);
    handOver(tone, withNumber("L", lengthValue));
  } else if (symbol == '3') {
    state.tripletCounter = kTripletStart;
  } else if (symbol == '+') {
    handOver(tone, ">");
    if (state.octaveCounter < kMaxOctaveCounter) ++state.octaveCounter;
  } else if (symbol == '-') {
    handOver(tone, "<");
    if (state.octaveCounter > 0) --state.octaveCounter;
  } else if (symbol == 'X') {
    handOver(tone, withNumber("P", lengthValue));
  } else if (isDrumDigit(symbol)) {
    PlayDrum(state, tone, symbol - '0');
    drumPlayed = true;
  }

  if (drumPlayed) handOver(tone, withNumber("p", DrumRestLength(lengthValue)));
  waitForQueue(tone, redraw);
}

}  // namespace melotar
