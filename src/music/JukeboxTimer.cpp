#include "music/JukeboxTimer.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "common/RunTimeError.h"
#include "music/Drums.h"
#include "music/NotationTranslator.h"
#include "music/SymbolTranslation.h"
#include "sound/QueuedToneOutput.h"

namespace melotar {

namespace {

// The numbers a command's low 8 bits leave as they are: within them a note
// length above kMaxNoteLength is refused, whatever its value.
constexpr std::int32_t kLowByteValues = 256;
constexpr int kAccidentals = 3;  // none, "+", "-"

int accidentalIndex(char accidental) { return accidental == '+' ? 1 : accidental == '-' ? 2 : 0; }
constexpr std::array<char, kAccidentals> kAccidentalOfIndex = {'\0', '+', '-'};

// An entry lasts at least one tick, as in the tone queue.
int entryTicks(const ToneEntry& entry) { return std::max<int>(entry.ticks, 1); }

// What the tone output's own parser makes of a string from given settings.
struct Outcome {
  MusicSettings after;
  std::vector<ToneEntry> entries;
};

Outcome parsedFrom(std::string_view text, const MusicSettings& from) {
  Outcome outcome{from, {}};
  try {
    parseMusicMacro(text, outcome.after, [&](std::span<const ToneEntry> parts) {
      outcome.entries.insert(outcome.entries.end(), parts.begin(), parts.end());
    });
  } catch (const RunTimeError& error) {
    if (error.number() != err::kIllegalFunctionCall) throw;
  }
  return outcome;
}

std::string withNumber(char command, std::int32_t value) { return command + std::to_string(value); }

}  // namespace

// What the strings the translator hands over do, worked out once by the tone
// output's own parser, so that the quick way plays exactly what it would.
struct JukeboxTimer::Tables {
  MusicSettings lineStart;
  // The entries' ticks of a note of each length (1..64) at the line start's
  // tempo and articulation: a tone, then a gap where there is one.
  struct NoteTicks {
    std::array<int, 2> ticks{};
    int count = 0;
  };
  std::array<NoteTicks, kMaxNoteLength + 1> notes{};
  std::array<int, kMaxNoteLength + 1> restTicks{};  // 0: a rest of length 0 plays nothing
  // A note string's pitch and the octave after it, by octave, letter and
  // accidental; the octave after it also when its length is refused, as
  // "<B" and ">C" move the octave before the length is read.
  struct Pitch {
    int frequencyHz = 0;
    int octaveAfter = 0;
    int octaveAfterRefused = 0;
  };
  std::array<std::array<std::array<Pitch, kAccidentals>, 7>, kTopOctave + 1> pitches{};
  std::array<int, kTopOctave + 1> octaveAbove{};
  std::array<int, kTopOctave + 1> octaveBelow{};
  int drumStepTicks = 0;  // 0: a drum step queues nothing

  Tables() {
    lineStart = parsedFrom(kLineResetString, MusicSettings{}).after;
    for (std::int32_t length = 1; length <= kMaxNoteLength; ++length) {
      const Outcome note = parsedFrom(NoteString('C', '\0', length), lineStart);
      NoteTicks& ticks = notes.at(static_cast<std::size_t>(length));
      for (const ToneEntry& entry : note.entries)
        ticks.ticks.at(static_cast<std::size_t>(ticks.count++)) = entryTicks(entry);
      const Outcome rest = parsedFrom(withNumber('P', length), lineStart);
      if (!rest.entries.empty()) restTicks.at(static_cast<std::size_t>(length)) = entryTicks(rest.entries.front());
    }
    for (int octave = 0; octave <= kTopOctave; ++octave) {
      MusicSettings from = lineStart;
      from.octave = octave;
      const auto at = static_cast<std::size_t>(octave);
      octaveAbove.at(at) = parsedFrom(">", from).after.octave;
      octaveBelow.at(at) = parsedFrom("<", from).after.octave;
      for (int letter = 0; letter < 7; ++letter) {
        for (int accidental = 0; accidental < kAccidentals; ++accidental) {
          const char letterChar = static_cast<char>('A' + letter);
          const char accidentalChar = kAccidentalOfIndex.at(static_cast<std::size_t>(accidental));
          const Outcome played = parsedFrom(NoteString(letterChar, accidentalChar, kMaxNoteLength), from);
          const Outcome refused = parsedFrom(NoteString(letterChar, accidentalChar, kMaxNoteLength + 1), from);
          Pitch& pitch = pitches.at(at).at(static_cast<std::size_t>(letter)).at(static_cast<std::size_t>(accidental));
          pitch.frequencyHz = played.entries.at(0).frequencyHz;
          pitch.octaveAfter = played.after.octave;
          pitch.octaveAfterRefused = refused.after.octave;
        }
      }
    }
    const int stepUnits = QueuedToneOutput::toneUnits(kDrumStepClockTicks);
    if (stepUnits > 0)
      drumStepTicks = entryTicks(ToneEntry{true, static_cast<std::uint16_t>(ticksForUnits(stepUnits)), 0});
  }
};

namespace {
const JukeboxTimer::Tables& timerTables() {
  static const JukeboxTimer::Tables tables;
  return tables;
}
}  // namespace

// What a symbol plays, straight into the timer's sum. The sum and the
// octave are held here while a run of symbols plays, and written back to the
// timer before anything else looks at them and when the run ends (also by
// an error). With stretches kept, each entry is handed on as it is queued.
template <bool kKeepStretches>
class JukeboxTimer::Receiver {
 public:
  explicit Receiver(JukeboxTimer& timer) : timer_(timer), tables_(timer.tables_) { load(); }
  ~Receiver() { store(); }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  void startSymbol() { background_ = true; }
  void setLength(std::int32_t length) {
    if (length >= 1 && length <= kMaxNoteLength) {
      timer_.settings_.noteLength = length;
    } else if (length < 1 || length >= kLowByteValues) {
      parseRefusing(withNumber('L', length));
    }
  }
  void note(char letter, char accidental, std::int32_t length) {
    if (!timer_.quickLengths_ || length < 1 || length >= kLowByteValues) {
      parseRefusing(NoteString(letter, accidental, length));
      return;
    }
    const Tables::Pitch& pitch =
        tables_.pitches[static_cast<std::size_t>(octave_)][static_cast<std::size_t>(letter - 'A')]
                       [static_cast<std::size_t>(accidentalIndex(accidental))];
    if (length > kMaxNoteLength) {
      octave_ = pitch.octaveAfterRefused;
      return;
    }
    const Tables::NoteTicks& ticks = tables_.notes[static_cast<std::size_t>(length)];
    if constexpr (kKeepStretches) {
      queue(ticks.ticks[0], pitch.frequencyHz);
      if (ticks.count > 1) queue(ticks.ticks[1], 0);
    } else {
      ticks_ += ticks.ticks[0] + ticks.ticks[1];
    }
    octave_ = pitch.octaveAfter;
  }
  void octaveUp() { octave_ = tables_.octaveAbove[static_cast<std::size_t>(octave_)]; }
  void octaveDown() { octave_ = tables_.octaveBelow[static_cast<std::size_t>(octave_)]; }
  void rest(std::int32_t length) {
    if (!timer_.quickLengths_ || length < 0 || length >= kLowByteValues) {
      parseRefusing(withNumber('P', length));
    } else if (length <= kMaxNoteLength && tables_.restTicks[static_cast<std::size_t>(length)] > 0) {
      queue(tables_.restTicks[static_cast<std::size_t>(length)], 0);
    }
  }
  void drum(TranslatorState& state, int digit) {
    const int drum = DrumIndexOfDigit(digit);
    if constexpr (!kKeepStretches) {
      // The drum table stays as it is while a run of symbols plays: a row
      // whose steps are all taken once is a sum from then on.
      const unsigned rowBit = 1u << drum;
      if ((rowsChecked_ & rowBit) == 0) {
        rowsChecked_ |= rowBit;
        if (allStepsTaken(state.drumTable, drum)) rowsTaken_ |= rowBit;
      }
      if ((rowsTaken_ & rowBit) != 0) {
        ticks_ += kDrumStepCount * tables_.drumStepTicks;
        LightDrumMeter(state, digit);
        return;
      }
    }
    for (int step = 1; step <= kDrumStepCount; ++step) {
      const int frequencyHz = state.drumTable.at(drum, step);
      if (!QueuedToneOutput::toneAllowed(frequencyHz, kDrumStepClockTicks))
        throw RunTimeError(err::kIllegalFunctionCall, "playTone");
      if (tables_.drumStepTicks > 0) queue(tables_.drumStepTicks, frequencyHz);
    }
    LightDrumMeter(state, digit);
  }
  void drumRest(std::int32_t length) { rest(length); }
  void endSymbol() {}

 private:
  static bool allStepsTaken(const DrumTable& table, int drum) {
    for (int step = 1; step <= kDrumStepCount; ++step) {
      if (!QueuedToneOutput::toneAllowed(table.at(drum, step), kDrumStepClockTicks)) return false;
    }
    return true;
  }
  void queue(int ticks, int frequencyHz) {
    if constexpr (kKeepStretches) timer_.stretchEnded_(ToneStretch{frequencyHz, ticks_, ticks});
    ticks_ += ticks;
  }
  void parseRefusing(std::string_view text) {
    store();
    timer_.parseRefusing(text);
    load();
  }
  void load() {
    ticks_ = timer_.queuedTicks_;
    octave_ = timer_.settings_.octave;
    background_ = false;
  }
  void store() {
    timer_.queuedTicks_ = ticks_;
    timer_.settings_.octave = octave_;
    if (background_) timer_.settings_.background = true;
  }

  JukeboxTimer& timer_;
  const Tables& tables_;
  std::int64_t ticks_ = 0;
  int octave_ = 0;
  bool background_ = false;
  // Drum rows (bit by drum) checked in this run, and those whose steps the
  // tone output all takes.
  unsigned rowsChecked_ = 0;
  unsigned rowsTaken_ = 0;
};

JukeboxTimer::JukeboxTimer() : tables_(timerTables()) {}

JukeboxTimer::JukeboxTimer(StretchEnded stretchEnded)
    : tables_(timerTables()), stretchEnded_(std::move(stretchEnded)) {}

void JukeboxTimer::startLine(TranslatorState& state) {
  // The line-start string sets every setting, whatever came before.
  settings_ = tables_.lineStart;
  quickLengths_ = true;
  ResetNotationState(state);
}

void JukeboxTimer::playSymbol(TranslatorState& state, std::string_view musicLine, std::int32_t& symbolPosition) {
  symbolPosition = playSymbols(state, musicLine, symbolPosition, symbolPosition) - 1;
}

std::int32_t JukeboxTimer::playSymbols(TranslatorState& state, std::string_view musicLine, std::int32_t first,
                                       std::int32_t last) {
  if (stretchEnded_) return playSymbolsInto<true>(state, musicLine, first, last);
  return playSymbolsInto<false>(state, musicLine, first, last);
}

template <bool kKeepStretches>
std::int32_t JukeboxTimer::playSymbolsInto(TranslatorState& state, std::string_view musicLine, std::int32_t first,
                                           std::int32_t last) {
  Receiver<kKeepStretches> receiver(*this);
  std::int32_t position = first;
  for (; position <= last; ++position) TranslateSymbol(state, receiver, musicLine, position);
  return position;
}

void JukeboxTimer::playMusic(std::string_view text) {
  try {
    parseMusicMacro(text, settings_, [&](std::span<const ToneEntry> parts) {
      for (const ToneEntry& entry : parts) queue(entryTicks(entry), entry.frequencyHz);
    });
  } catch (const RunTimeError&) {
    updateQuickLengths();
    throw;
  }
  updateQuickLengths();
}

void JukeboxTimer::parseRefusing(std::string_view text) {
  try {
    playMusic(text);
  } catch (const RunTimeError& error) {
    if (error.number() != err::kIllegalFunctionCall) throw;
  }
}

void JukeboxTimer::updateQuickLengths() {
  quickLengths_ =
      settings_.tempo == tables_.lineStart.tempo && settings_.articulation == tables_.lineStart.articulation;
}

}  // namespace melotar
