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
// Worked out in integers, exactly as in double precision: 3L/4 has no other
// fractions than quarters.
constexpr std::int32_t DottedLength(std::int32_t length) {
  const std::int64_t threeQuarters = 3 * static_cast<std::int64_t>(length);
  std::int64_t whole = threeQuarters / 4;
  std::int64_t quarters = threeQuarters % 4;
  if (quarters < 0) {
    quarters += 4;
    --whole;
  }
  if (quarters == 3 || (quarters == 2 && whole % 2 != 0)) ++whole;
  return static_cast<std::int32_t>(whole);
}

// The rest after a drum: floor of L times 1.4 (single precision), formed in
// double precision.
std::int32_t DrumRestLengthInDoubles(std::int32_t length);
inline constexpr float kDrumRestFactor = 1.4f;
// 1.4f is this many 2^-23; a length below 2^29 times it is exact in double
// precision, so its floor can be taken in integers.
inline constexpr std::int64_t kDrumRestFactorTimes2To23 = static_cast<std::int64_t>(kDrumRestFactor * 8388608.0f);
static_assert(static_cast<double>(kDrumRestFactorTimes2To23) / 8388608.0 == static_cast<double>(kDrumRestFactor));
constexpr std::int32_t kDrumRestExactBelow = 1 << 29;
inline std::int32_t DrumRestLength(std::int32_t length) {
  if (length <= -kDrumRestExactBelow || length >= kDrumRestExactBelow) return DrumRestLengthInDoubles(length);
  const std::int64_t scaled = static_cast<std::int64_t>(length) * kDrumRestFactorTimes2To23;
  // An arithmetic shift is the floor of the division by 2^23.
  return static_cast<std::int32_t>(scaled >> 23);
}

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

// Inlined into the symbol's switch: a run of symbols is one loop.
template <class Receiver>
[[gnu::always_inline]] inline void translateNote(TranslatorState& state, Receiver& receiver, std::string_view line,
                                                 std::int32_t& position, char letter) {
  state.meterLevels[static_cast<std::size_t>(letter - 'A' + 1)] = kMeterFullLevel;
  const char next = upperAt(line, position + 1);
  const char accidental = next == '#' ? '+' : next == '!' ? '-' : '\0';
  if (accidental != '\0') ++position;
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
[[gnu::always_inline]] inline void TranslateSymbol(TranslatorState& state, Receiver& receiver, std::string_view line,
                                                   std::int32_t& position) {
  using namespace symbol_rules;
  receiver.startSymbol();
  const char symbol = upperAt(line, position);
  std::int32_t& lengthValue = state.noteLengthValue;
  // One switch, so that a line of mixed symbols costs one jump per symbol.
  switch (symbol) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'G': translateNote(state, receiver, line, position, symbol); break;
    case 'T':
    case 'S':
    case 'I':
    case 'Q':
    case 'H':
    case 'W':
    case 'Y': {
      const std::int32_t length = lengthOfSymbol(symbol);
      receiver.setLength(length);
      lengthValue = length;
      break;
    }
    case '.':
      lengthValue = DottedLength(lengthValue);
      receiver.setLength(lengthValue);
      break;
    case '3': state.tripletCounter = kTripletStart; break;
    case '+':
      receiver.octaveUp();
      if (state.octaveCounter < kMaxOctaveCounter) ++state.octaveCounter;
      break;
    case '-':
      receiver.octaveDown();
      if (state.octaveCounter > 0) --state.octaveCounter;
      break;
    case 'X': receiver.rest(lengthValue); break;
    case '0':
    case '1':
    case '2':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      receiver.drum(state, symbol - '0');
      receiver.drumRest(DrumRestLength(lengthValue));
      break;
    default: break;
  }
  receiver.endSymbol();
}

}  // namespace melotar
