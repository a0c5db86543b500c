#pragma once
// The music macro language as the tone output plays it: notes A to G with
// "#", "+" or "-", N, O, "<", ">", L, P, T, dots, MN, ML, MS, MF, MB. Letters
// in any case; blanks and tabs are skipped everywhere, even inside numbers.
// The parser turns each command into queue entries and keeps the settings.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "common/RunTimeError.h"

namespace melotar {

enum class Articulation { Normal, Legato, Staccato };

struct MusicSettings {
  int tempo = 120;     // quarter notes per minute, 32..255
  int noteLength = 4;  // a 1/n note, 1..64
  int octave = 4;      // 0..6
  Articulation articulation = Articulation::Normal;
  bool background = false;
  bool operator==(const MusicSettings&) const = default;
};

// One entry of the tone queue.
struct ToneEntry {
  bool isNote = true;  // notes, rests and single tones; false for articulation gaps
  std::uint16_t ticks = 0;
  int frequencyHz = 0;  // 0: silence
  bool operator==(const ToneEntry&) const = default;
};

inline constexpr int kTopOctave = 6;       // octaves 0..6
inline constexpr int kMaxNoteLength = 64;  // a 1/64 note is the shortest
inline constexpr int kUnitsPerSecond = 400;
inline constexpr int kMaxUnits = 65535;
inline constexpr int kMaxTicks = 65535;

// A duration of u units of 1/400 s lasts u + floor(u/2) playback ticks. Kept
// from the tone queue's design, with its rounding down: at 582.6 ticks a
// second (not 600) a note lasts about 3% longer than its tempo says, as it
// always has. Pinned by DurationTest.UnitsTicksAndDots.
int ticksForUnits(int units);

// Frequency of a semitone (0 = C .. 11 = B) in an octave 0..6.
int pitchHz(int octave, int semitone);

// Units of a 1/length note at `tempo`.
int unitsForLength(int tempo, int length);

// Each dot adds half of the previous addition; throws RunTimeError 5 when
// the total passes 65535.
int addDots(int units, int dotCount);

// The entries of one note: one in legato, a tone and a gap otherwise (a tone
// part of 0 becomes 1, a gap of 0 is left out).
struct NoteParts {
  std::array<ToneEntry, 2> entries{};
  int count = 0;
  std::span<const ToneEntry> view() const { return {entries.data(), static_cast<std::size_t>(count)}; }
};
NoteParts noteParts(int frequencyHz, int units, Articulation articulation);

// Receives the entries of one command (one or two), in order.
using QueueCommand = std::function<void(std::span<const ToneEntry>)>;

// Parses `text` left to right, changing `settings` and handing each note and
// rest to `queue` as it goes. Throws RunTimeError 5 at the first fault; what
// came before it was already set and queued. Returns whether any note or rest
// was handed over.
bool parseMusicMacro(std::string_view text, MusicSettings& settings, const QueueCommand& queue);

// parseMusicMacro for a tone output: `queue` takes each command's entries,
// and `start` (starting playback) runs once after them when any was queued;
// also when a fault ends the text, before its RunTimeError goes on, so what
// came before the fault still sounds.
template <typename Queue, typename Start>
void ParseMusicMacroAndStart(std::string_view text, MusicSettings& settings, Queue&& queue, Start&& start) {
  bool added = false;
  const QueueCommand counted = [&](std::span<const ToneEntry> entries) {
    added = true;
    queue(entries);
  };
  try {
    parseMusicMacro(text, settings, counted);
  } catch (const RunTimeError&) {
    if (added) start();
    throw;
  }
  if (added) start();
}

}  // namespace melotar
