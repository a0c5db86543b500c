#pragma once
// The game's own music engine, as a pure translator: a "#play" music line
// becomes the notes the game would sound, in 18.2 Hz timer ticks, and those
// notes become timed speaker segments. A second way to hear a line beside the
// two players' translators; it shares nothing with them.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sound/TimerClock.h"

namespace melotar::zzt {

// One tick of the game's music: the 18.2 Hz system timer.
inline constexpr double kTickSeconds = 65536.0 / kGameTickClockHz;
// Each drum value sounds this long before the rest of its note is silent.
inline constexpr double kDrumValueSeconds = 0.001;

inline constexpr int kLowestOctave = 1;
inline constexpr int kHighestOctave = 6;
inline constexpr int kStartOctave = 3;
inline constexpr int kStartDurationTicks = 1;

enum class NoteKind { Tone, Rest, Drum };

// One note of a line as the game plays it. A tone with tableFrequencyHz 0 is a
// silent slot of the pitch table ("c!", "b#"); it lasts like any note.
struct ZztNote {
  NoteKind kind = NoteKind::Rest;
  std::int32_t tableFrequencyHz = 0;  // tones only
  std::int32_t drum = -1;             // drums only: 0-2, 4-9
  std::int32_t durationTicks = 1;     // 1..256

  friend bool operator==(const ZztNote&, const ZztNote&) = default;
};

// A stretch of constant speaker output; frequency 0 is silence.
struct SpeakerSegment {
  double frequencyHz = 0;
  double durationSeconds = 0;
};

// The game's pitch table for octave 1..6 and semitone -1..12 (C = 0): the
// slots below C and above B are unused and read 0 (silent).
std::int32_t PitchTableHz(int octave, int semitone);

// The tone the speaker really makes for a table frequency: the timer divisor
// is an integer, so 1193182 / (1193181 div f). 0 stays 0.
double SpeakerFrequencyHz(std::int32_t tableFrequencyHz);

// The values of drum 0-2 or 4-9, each sounded for 1 ms; empty for others.
std::span<const std::int32_t> DrumFrequenciesHz(int drum);

// Parses one music line from the start state (octave 3, duration 1 tick).
std::vector<ZztNote> ParseZztLine(std::string_view musicLine);

// The same parse of a line handed over in pieces, so that a line of any
// length is never held whole: feed appends the notes its piece completes,
// finish the last one.
class ZztLineParser {
 public:
  void feed(std::string_view piece, std::vector<ZztNote>& notes);
  void finish(std::vector<ZztNote>& notes);

 private:
  void take(char c, std::vector<ZztNote>& notes);
  void emitTone(int semitone, std::vector<ZztNote>& notes);

  int octave_ = kStartOctave;
  std::uint16_t duration_ = kStartDurationTicks;
  std::optional<int> pendingSemitone_;  // a note whose next byte may be its accidental
};

// The ticks of a line handed over in pieces, as TotalTicks sums the notes
// that ZztLineParser makes of it, without making them.
class ZztTickCounter {
 public:
  void feed(std::string_view piece);
  std::int64_t ticks() const { return ticks_; }

 private:
  std::uint16_t duration_ = kStartDurationTicks;
  std::int64_t ticks_ = 0;
};

// The speaker output of the notes, legato: each note starts when the one
// before ends. A drum is its values for 1 ms each, then silence.
std::vector<SpeakerSegment> ZztSegments(std::span<const ZztNote> notes);

// Total ticks of the notes.
std::int64_t TotalTicks(std::span<const ZztNote> notes);

}  // namespace melotar::zzt
