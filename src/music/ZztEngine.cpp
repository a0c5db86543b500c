#include "music/ZztEngine.h"

#include <cctype>
#include <utility>

#include "common/AsciiText.h"

namespace melotar::zzt {
namespace {

// trunc(32 x 2^octave x 2^(semitone/12)) Hz for octaves 1..6, semitones C..B,
// as the game holds it; computing it in floating point misses some Cs by one.
constexpr std::array<std::array<std::int32_t, 12>, 6> kPitchTableHz = {{
    {64, 67, 71, 76, 80, 85, 90, 95, 101, 107, 114, 120},
    {128, 135, 143, 152, 161, 170, 181, 191, 203, 215, 228, 241},
    {256, 271, 287, 304, 322, 341, 362, 383, 406, 430, 456, 483},
    {512, 542, 574, 608, 645, 683, 724, 767, 812, 861, 912, 966},
    {1024, 1084, 1149, 1217, 1290, 1366, 1448, 1534, 1625, 1722, 1824, 1933},
    {2048, 2169, 2298, 2435, 2580, 2733, 2896, 3068, 3250, 3444, 3649, 3866},
}};

// The game's drum sounds, drum 0-9 (3 is the triplet symbol and has none):
// values in Hz, each sounded for 1 ms.
constexpr std::array<std::int32_t, 1> kDrum0 = {3200};
constexpr std::array<std::int32_t, 14> kDrum1 = {1100, 1200, 1300, 1400, 1500, 1600, 1700,
                                                 1800, 1900, 2000, 2100, 2200, 2300, 2400};
constexpr std::array<std::int32_t, 14> kDrum2 = {4800, 4800, 8000, 1600, 4800, 4800, 8000,
                                                 1600, 4800, 4800, 8000, 1600, 4800, 4800};
constexpr std::array<std::int32_t, 14> kDrum4 = {500,  2556, 1929, 3776, 3386, 4517, 1385,
                                                 1103, 4895, 3396, 874,  1616, 5124, 606};
constexpr std::array<std::int32_t, 14> kDrum5 = {1600, 1514, 1600, 821,  1600, 1715, 1600,
                                                 911,  1600, 1968, 1600, 1490, 1600, 1722};
constexpr std::array<std::int32_t, 14> kDrum6 = {2200, 1760, 1760, 1320, 2640, 880,  2200,
                                                 1760, 1760, 1320, 2640, 880,  2200, 1760};
constexpr std::array<std::int32_t, 14> kDrum7 = {688, 676, 664, 652, 640, 628, 616, 604, 592, 580, 568, 556, 544, 532};
constexpr std::array<std::int32_t, 14> kDrum8 = {1207, 1224, 1163, 1127, 1159, 1236, 1269,
                                                 1314, 1127, 1224, 1320, 1332, 1257, 1327};
constexpr std::array<std::int32_t, 14> kDrum9 = {378, 331, 316, 230, 224, 384, 480, 320, 358, 412, 376, 621, 554, 426};

// Semitone of each note letter A..G within its octave.
constexpr std::array<int, 7> kLetterSemitone = {9, 11, 0, 2, 4, 5, 7};

// The game keeps the duration as a 16-bit value but hands only its low byte
// to a note, and a byte of 0 counts down as 256 ticks.
int TicksOfDuration(std::uint16_t duration) {
  const auto lowByte = static_cast<std::uint8_t>(duration & 0xFF);
  return lowByte == 0 ? 256 : lowByte;
}

// What each byte of a music line does, case ignored as the game ignores it.
enum class SymbolKind : std::uint8_t { Other, Duration, Dot, Triplet, OctaveUp, OctaveDown, Note, Rest, Drum };
struct SymbolRule {
  SymbolKind kind = SymbolKind::Other;
  std::uint8_t value = 0;  // a duration's ticks, a note's semitone, a drum's number
};

constexpr std::array<SymbolRule, 256> MakeSymbolRules() {
  std::array<SymbolRule, 256> rules{};
  // Durations: thirty-second (t) up to whole (w), in ticks.
  constexpr std::array<std::pair<char, std::uint8_t>, 6> kDurations = {
      {{'T', 1}, {'S', 2}, {'I', 4}, {'Q', 8}, {'H', 16}, {'W', 32}}};
  for (int byte = 0; byte < 256; ++byte) {
    const char upper = asciiUpper(static_cast<char>(byte));
    SymbolRule& rule = rules[static_cast<std::size_t>(byte)];
    for (const auto& [letter, ticks] : kDurations) {
      if (upper == letter) rule = {SymbolKind::Duration, ticks};
    }
    if (upper == '.') rule = {SymbolKind::Dot, 0};
    if (upper == '3') rule = {SymbolKind::Triplet, 0};
    if (upper == '+') rule = {SymbolKind::OctaveUp, 0};
    if (upper == '-') rule = {SymbolKind::OctaveDown, 0};
    if (upper >= 'A' && upper <= 'G') {
      rule = {SymbolKind::Note, static_cast<std::uint8_t>(kLetterSemitone[static_cast<std::size_t>(upper - 'A')])};
    }
    if (upper == 'X') rule = {SymbolKind::Rest, 0};
    if (upper >= '0' && upper <= '9' && upper != '3') rule = {SymbolKind::Drum, static_cast<std::uint8_t>(upper - '0')};
  }
  return rules;
}

constexpr std::array<SymbolRule, 256> kSymbolRules = MakeSymbolRules();

const SymbolRule& RuleOf(char c) { return kSymbolRules[static_cast<unsigned char>(c)]; }

// A dot makes the duration half as long again, a triplet a third; both keep
// the 16-bit value the game keeps.
std::uint16_t Dotted(std::uint16_t duration) { return static_cast<std::uint16_t>(duration * 3 / 2); }
std::uint16_t Triplet(std::uint16_t duration) { return static_cast<std::uint16_t>(duration / 3); }

}  // namespace

std::int32_t PitchTableHz(int octave, int semitone) {
  if (octave < kLowestOctave || octave > kHighestOctave || semitone < 0 || semitone > 11) return 0;
  return kPitchTableHz[static_cast<std::size_t>(octave - kLowestOctave)][static_cast<std::size_t>(semitone)];
}

double SpeakerFrequencyHz(std::int32_t tableFrequencyHz) {
  if (tableFrequencyHz <= 0) return 0;
  const std::int32_t divisor = kGameDivisorClockHz / tableFrequencyHz;
  if (divisor == 0) return 0;
  return kGameToneClockHz / divisor;
}

std::span<const std::int32_t> DrumFrequenciesHz(int drum) {
  switch (drum) {
    case 0: return kDrum0;
    case 1: return kDrum1;
    case 2: return kDrum2;
    case 4: return kDrum4;
    case 5: return kDrum5;
    case 6: return kDrum6;
    case 7: return kDrum7;
    case 8: return kDrum8;
    case 9: return kDrum9;
    default: return {};
  }
}

void ZztLineParser::feed(std::string_view piece, std::vector<ZztNote>& notes) {
  for (const char c : piece) take(c, notes);
}

void ZztLineParser::finish(std::vector<ZztNote>& notes) {
  if (pendingSemitone_) emitTone(*pendingSemitone_, notes);
  pendingSemitone_.reset();
}

void ZztLineParser::emitTone(int semitone, std::vector<ZztNote>& notes) {
  notes.push_back({NoteKind::Tone, PitchTableHz(octave_, semitone), -1, TicksOfDuration(duration_)});
}

void ZztLineParser::take(char c, std::vector<ZztNote>& notes) {
  // A note takes a "#" or "!" right after it as its accidental.
  if (pendingSemitone_) {
    const int semitone = *pendingSemitone_;
    pendingSemitone_.reset();
    if (c == '#' || c == '!') {
      emitTone(c == '#' ? semitone + 1 : semitone - 1, notes);
      return;
    }
    emitTone(semitone, notes);
  }
  const SymbolRule& rule = RuleOf(c);
  switch (rule.kind) {
    case SymbolKind::Duration: duration_ = rule.value; break;
    case SymbolKind::Dot: duration_ = Dotted(duration_); break;
    case SymbolKind::Triplet: duration_ = Triplet(duration_); break;
    case SymbolKind::OctaveUp:
      if (octave_ < kHighestOctave) ++octave_;
      break;
    case SymbolKind::OctaveDown:
      if (octave_ > kLowestOctave) --octave_;
      break;
    case SymbolKind::Note: pendingSemitone_ = rule.value; break;
    case SymbolKind::Rest: notes.push_back({NoteKind::Rest, 0, -1, TicksOfDuration(duration_)}); break;
    case SymbolKind::Drum: notes.push_back({NoteKind::Drum, 0, rule.value, TicksOfDuration(duration_)}); break;
    case SymbolKind::Other: break;
  }
}

void ZztTickCounter::feed(std::string_view piece) {
  // A note lasts the duration it was read at: an accidental after it, the
  // only byte the parser lets a note wait for, changes no duration. Each
  // byte picks its new duration and its ticks without a branch, as the
  // kinds of a music line follow no pattern a branch could guess.
  std::uint16_t duration = duration_;
  std::int64_t ticks = ticks_;
  for (const char c : piece) {
    const SymbolRule& rule = RuleOf(c);
    const bool sounds = rule.kind == SymbolKind::Note || rule.kind == SymbolKind::Rest || rule.kind == SymbolKind::Drum;
    ticks += sounds ? TicksOfDuration(duration) : 0;
    const std::uint16_t dotted = Dotted(duration);
    const std::uint16_t tripled = Triplet(duration);
    duration = rule.kind == SymbolKind::Duration ? rule.value : duration;
    duration = rule.kind == SymbolKind::Dot ? dotted : duration;
    duration = rule.kind == SymbolKind::Triplet ? tripled : duration;
  }
  duration_ = duration;
  ticks_ = ticks;
}

std::vector<ZztNote> ParseZztLine(std::string_view musicLine) {
  std::vector<ZztNote> notes;
  ZztLineParser parser;
  parser.feed(musicLine, notes);
  parser.finish(notes);
  return notes;
}

std::vector<SpeakerSegment> ZztSegments(std::span<const ZztNote> notes) {
  std::vector<SpeakerSegment> segments;
  for (const ZztNote& note : notes) {
    const double noteSeconds = note.durationTicks * kTickSeconds;
    if (note.kind == NoteKind::Tone) {
      segments.push_back({SpeakerFrequencyHz(note.tableFrequencyHz), noteSeconds});
    } else if (note.kind == NoteKind::Rest) {
      segments.push_back({0, noteSeconds});
    } else {
      const auto values = DrumFrequenciesHz(note.drum);
      for (const std::int32_t frequencyHz : values)
        segments.push_back({SpeakerFrequencyHz(frequencyHz), kDrumValueSeconds});
      segments.push_back({0, noteSeconds - kDrumValueSeconds * static_cast<double>(values.size())});
    }
  }
  return segments;
}

std::int64_t TotalTicks(std::span<const ZztNote> notes) {
  std::int64_t ticks = 0;
  for (const ZztNote& note : notes) ticks += note.durationTicks;
  return ticks;
}

}  // namespace melotar::zzt
