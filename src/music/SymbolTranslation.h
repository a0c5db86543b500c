#pragma once
// Jukebox's rules for one symbol of a music line in ZZT's notation, for any
// receiver of what the symbol plays. PlaySymbol's receiver hands music macro
// strings and drum tones to a tone output; JukeboxTimer's adds up the note
// lengths alone. Both follow these same rules, call for call.
//
// A receiver has these members, called in the order the symbol plays them:
//   startSymbol()                   background mode ("mb")
//   setLength(n)                    the note length ("L n")
//   note(letter, accidental, n)     a note of length n (NoteString)
//   octaveUp(), octaveDown()        ">" and "<"
//   rest(n)                         a rest of length n ("P n")
//   drum(state, digit)              the drum's ten tones, lighting its meter
//   drumRest(n)                     the rest after a drum ("p n")
//   endSymbol()                     waits until no note is left waiting
#include <cstdint>
#include <string_view>

#include "common/AsciiText.h"
#include "music/TranslatorState.h"

namespace melotar {

// The note length value after a dot: three quarters, rounded half to even.
std::int32_t DottedLength(std::int32_t length);

// The rest after a drum: floor of L times 1.4 (single precision), formed in
// double precision.
std::int32_t DrumRestLength(std::int32_t length);

// The notation state every music line starts from.
inline void ResetNotationState(TranslatorState& state) {
  state.noteLengthValue = kLineStartLengthValue;
  state.octaveCounter = kLineStartOctave;
  state.tripletCounter = kNoTripletPending;
}

namespace symbol_rules {

inline constexpr int kMaxOctaveCounter = 7;
inline constexpr int kTripletStart = 3;

// The symbol at a 1-based position, upper-cased; '\0' outside the line.
constexpr char upperAt(std::string_view line, std::int32_t position) {
  if (position < 1 || static_cast<std::size_t>(position) > line.size()) return '\0';
  return asciiUpper(line[static_cast<std::size_t>(position - 1)]);
}

// The note length a length letter sets; 0 for any other symbol.
constexpr std::int32_t lengthOfSymbol(char symbol) {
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

constexpr bool isDrumSymbol(char symbol) { return symbol >= '0' && symbol <= '9' && symbol != '3'; }

template <class Receiver>
void translateNote(TranslatorState& state, Receiver& receiver, std::string_view line, std::int32_t& position,
                   char letter) {
  state.meterLevels[static_cast<std::size_t>(letter - 'A' + 1)] = kMeterFullLevel;
  char accidental = '\0';
  const char next = upperAt(line, position + 1);
  if (next == '#') {
    accidental = '+';
    ++position;
  } else if (next == '!') {
    accidental = '-';
    ++position;
  }
  const std::int32_t lengthValue = state.noteLengthValue;
  std::int32_t n = lengthValue;
  if (state.tripletCounter != kNoTripletPending) {
    receiver.setLength(3 * lengthValue);
    n = 3 * lengthValue;
    --state.tripletCounter;
    if (state.tripletCounter == 0) {
      state.tripletCounter = kNoTripletPending;
      receiver.setLength(lengthValue);
      n = lengthValue;
    }
  }
  receiver.note(letter, accidental, n);
}

}  // namespace symbol_rules

// Plays the symbol at `position` (1-based) of `line` into `receiver`, using
// and changing the state's note length value, octave and triplet counters
// and meter levels. A note followed by "#" or "!" moves the position on by one.
template <class Receiver>
void TranslateSymbol(TranslatorState& state, Receiver& receiver, std::string_view line, std::int32_t& position) {
  using namespace symbol_rules;
  receiver.startSymbol();
  const char symbol = upperAt(line, position);
  bool drumPlayed = false;
  std::int32_t& lengthValue = state.noteLengthValue;

  if (symbol >= 'A' && symbol <= 'G') {
    translateNote(state, receiver, line, position, symbol);
  } else if (const std::int32_t length = lengthOfSymbol(symbol); length != 0) {
    receiver.setLength(length);
    lengthValue = length;
  } else if (symbol == '.') {
    lengthValue = DottedLength(lengthValue);
    receiver.setLength(lengthValue);
  } else if (symbol == '3') {
    state.tripletCounter = kTripletStart;
  } else if (symbol == '+') {
    receiver.octaveUp();
    if (state.octaveCounter < kMaxOctaveCounter) ++state.octaveCounter;
  } else if (symbol == '-') {
    receiver.octaveDown();
    if (state.octaveCounter > 0) --state.octaveCounter;
  } else if (symbol == 'X') {
    receiver.rest(lengthValue);
  } else if (isDrumSymbol(symbol)) {
    receiver.drum(state, symbol - '0');
    drumPlayed = true;
  }

  if (drumPlayed) receiver.drumRest(DrumRestLength(lengthValue));
  receiver.endSymbol();
}

}  // namespace melotar
