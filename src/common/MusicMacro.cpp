/*
 * Parses a music string in one pass and hands its notes and rests to the caller's queue as they
 * are read. MacroReader deals with blanks, case and numbers; MacroParser turns each command into a
 * settings change or into tone entries. The settings belong to the caller and change in place, so
 * they carry over to the next string, and commands ahead of an illegal one have already taken
 * effect when the error is thrown. Lengths are counted in units until an entry is built, which
 * stores ticks.
 */
#include "common/MusicMacro.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "common/AsciiText.h"
#include "common/RunTimeError.h"

namespace melotar {

namespace {

// Octave 6, C to B, in Hz; lower octaves are derived by shifting.
constexpr std::array<int, 12> kTopOctaveHz = {4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902};
// Semitone of each note letter A..G.
constexpr std::array<int, 7> kLetterSemitone = {9, 11, 0, 2, 4, 5, 7};

// Bounds a number to 99999, so the sum in number() cannot overflow.
constexpr int kMaxDigits = 5;

[[noreturn]] void illegal() { throw RunTimeError(err::kIllegalFunctionCall, "playMusic"); }

// Reads the string with blanks and tabs skipped and letters upper-cased.
class MacroReader {
 public:
  explicit MacroReader(std::string_view text) : text_(text) {}

  // The next character that is not a blank or tab, or nullopt at the end.
  std::optional<char> peek() {
    skipBlanks();
    if (pos_ >= text_.size()) return std::nullopt;
    return asciiUpper(text_[pos_]);
  }
  // Call only after peek() returned a character: peek leaves pos_ on it, past any blanks.
  void take() { ++pos_; }
  bool takeIf(char c) {
    if (peek() != c) return false;
    take();
    return true;
  }

  // 1 to 5 digits and an optional ";"; nullopt when no digit follows.
  // Commands use the low 8 bits of the value.
  std::optional<int> number() {
    int value = 0;
    int digits = 0;
    // peek skips blanks between digits too, so "1 2" reads as 12.
    for (auto c = peek(); c && std::isdigit(static_cast<unsigned char>(*c)); c = peek()) {
      if (digits == kMaxDigits) illegal();
      value = value * 10 + (*c - '0');
      ++digits;
      take();
    }
    if (digits == 0) return std::nullopt;
    takeIf(';');
    // 300 becomes 44 and 256 becomes 0; the callers' range checks see the reduced value.
    return value & 0xFF;
  }

  int requiredNumber(int low, int high) {
    auto value = number();
    if (!value || *value < low || *value > high) illegal();
    return *value;
  }

  int dots() {
    int count = 0;
    while (takeIf('.')) ++count;
    return count;
  }

 private:
  void skipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  std::string_view text_;
  std::size_t pos_ = 0;
};

// A rest is flagged true like a note, with 0 Hz, unlike the gap that noteParts adds after a tone.
ToneEntry restEntry(int units) { return ToneEntry{true, static_cast<std::uint16_t>(ticksForUnits(units)), 0}; }

class MacroParser {
 public:
  MacroParser(std::string_view text, MusicSettings& settings, const QueueCommand& queue)
      : in_(text), settings_(settings), queue_(queue) {}

  bool run() {
    while (auto c = in_.peek()) {
      in_.take();
      command(*c);
    }
    return addedSound_;
  }

 private:
  void command(char c) {
    if (c >= 'A' && c <= 'G') return note(c);
    switch (c) {
      case 'N': return numberedNote();
      case 'O': settings_.octave = in_.requiredNumber(0, kTopOctave); return;
      // Stops at the lowest octave without an error, whereas O rejects a value out of range.
      case '<': settings_.octave = std::max(0, settings_.octave - 1); return;
      case '>': settings_.octave = std::min(kTopOctave, settings_.octave + 1); return;
      case 'L': settings_.noteLength = in_.requiredNumber(1, kMaxNoteLength); return;
      case 'P': return pause();
      case 'T': settings_.tempo = in_.requiredNumber(32, 255); return;
      case 'M': return mode();
      default: illegal();
    }
  }

  void note(char letter) {
    int semitone = kLetterSemitone[letter - 'A'];
    int shift = 0;
    if (in_.takeIf('#') || in_.takeIf('+')) {
      shift = 1;
    } else if (in_.takeIf('-')) {
      shift = -1;
    }
    int length = settings_.noteLength;
    if (auto value = in_.number()) {
      if (*value > kMaxNoteLength) illegal();
      // A length of 0 counts as none given, so the L setting stays in force.
      if (*value != 0) length = *value;
    }
    int units = addDots(unitsForLength(settings_.tempo, length), in_.dots());
    // B#, E#, C flat and F flat do not exist.
    bool crossesLetter =
        (shift == 1 && (letter == 'B' || letter == 'E')) || (shift == -1 && (letter == 'C' || letter == 'F'));
    // Must come before pitchHz, whose table has no entry for semitone 12 (B#) or -1 (C flat).
    if (crossesLetter) illegal();
    playNote(pitchHz(settings_.octave, semitone + shift), units);
  }

  void numberedNote() {
    int n = in_.requiredNumber(0, 84);
    int units = unitsForLength(settings_.tempo, settings_.noteLength);
    if (n == 0) return playRest(units);
    // Note 1 is C of octave 0. N34 gives octave 33 / 12 = 2 and semitone 33 % 12 = 9, an A at 440
    // Hz.
    playNote(pitchHz((n - 1) / 12, (n - 1) % 12), units);
  }

  void pause() {
    int length = in_.requiredNumber(0, kMaxNoteLength);
    int dots = in_.dots();
    // P0 is accepted but queues nothing, while N0 rests for the current note length.
    if (length == 0) return;
    playRest(addDots(unitsForLength(settings_.tempo, length), dots));
  }

  void mode() {
    auto c = in_.peek();
    if (!c) illegal();
    switch (*c) {
      case 'N': settings_.articulation = Articulation::Normal; break;
      case 'L': settings_.articulation = Articulation::Legato; break;
      case 'S': settings_.articulation = Articulation::Staccato; break;
      case 'F': settings_.background = false; break;
      case 'B': settings_.background = true; break;
      default: illegal();
    }
    in_.take();
  }

  void playNote(int frequencyHz, int units) {
    addedSound_ = true;
    queue_(noteParts(frequencyHz, units, settings_.articulation).view());
  }
  void playRest(int units) {
    addedSound_ = true;
    ToneEntry rest = restEntry(units);
    // The span points at a local, so it is valid only during this call.
    queue_(std::span<const ToneEntry>(&rest, 1));
  }

  MacroReader in_;
  MusicSettings& settings_;
  const QueueCommand& queue_;
  // Stays false for a string that only changes settings; run() returns it.
  bool addedSound_ = false;
};

}  // namespace

int ticksForUnits(int units) { return std::min(kMaxTicks, units + units / 2); }

int pitchHz(int octave, int semitone) {
  int top = kTopOctaveHz[semitone];
  int shift = kTopOctave - octave;
  // Has to return here, since the rounding below would shift by -1. Two octaves down, 5274 gives
  // 1318 plus the dropped bit 1, so 1319.
  if (shift == 0) return top;
  // Rounds by the last bit shifted out.
  return (top >> shift) + ((top >> (shift - 1)) & 1);
}

// Tempo 120 and length 4 give 200 units. Neither may be 0: T and L reject it, and note() and
// pause() never pass a length of 0.
int unitsForLength(int tempo, int length) { return 96000 / (tempo * length); }

// Each dot adds half of the previous addition: 200 units with two dots make 200 + 100 + 50 = 350.
int addDots(int units, int dotCount) {
  int total = units;
  int addition = units;
  for (int i = 0; i < dotCount; ++i) {
    addition /= 2;
    total += addition;
    if (total > kMaxUnits) illegal();
  }
  return total;
}

NoteParts noteParts(int frequencyHz, int units, Articulation articulation) {
  NoteParts parts;
  auto add = [&](bool isNote, int partUnits, int hz) {
    parts.entries[parts.count++] = ToneEntry{isNote, static_cast<std::uint16_t>(ticksForUnits(partUnits)), hz};
  };
  if (articulation == Articulation::Legato) {
    add(true, std::max(1, units), frequencyHz);
    return parts;
  }
  // 200 units split into 175 and 25 for Normal, 150 and 50 for Staccato.
  int toneUnits = articulation == Articulation::Normal ? units * 7 / 8 : units * 3 / 4;
  int gapUnits = articulation == Articulation::Normal ? units / 8 : units / 4;
  add(true, std::max(1, toneUnits), frequencyHz);
  // Very short notes have a gap of 0 units, which gets no entry, while the tone keeps at least one
  // unit.
  if (gapUnits > 0) add(false, gapUnits, 0);
  return parts;
}

bool parseMusicMacro(std::string_view text, MusicSettings& settings, const QueueCommand& queue) {
  return MacroParser(text, settings, queue).run();
}

}  // namespace melotar
