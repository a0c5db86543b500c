#pragma once
// The player's one program-wide state, owned by main and passed by reference
// to every routine that reads or changes it: the open collection, the
// notation state of the line being played, the modes, the meters and the
// constant tables loaded at start-up.
#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "common/DrumSounds.h"
#include "music/SongLibrary.h"

namespace melotar {

enum class PlayMode : int { Play = 1, Stop = 2, Pause = 3 };
enum class RepeatMode : int { All = 0, One = 1 };

inline constexpr int kMeterCount = 16;      // notes A-G, then drums 0,1,2,4-9
inline constexpr int kMeterFullLevel = 12;  // a meter just played
inline constexpr int kMeterTableSize = 13;  // levels 0..12
inline constexpr int kDrumCount = 10;       // drum 10 only holds the end mark

// Meter colours and glyphs by level 0..12, loaded at start-up.
struct MeterTables {
  std::array<std::int16_t, kMeterTableSize> colourRamp{};
  std::array<std::int16_t, kMeterTableSize> barGlyphs{};
  std::array<std::int16_t, kMeterTableSize> sparkGlyphs{};
};

// Drum tone frequencies in Hz, drum 1..10 by step 1..10, loaded at start-up.
struct DrumTable {
  std::array<std::array<std::int16_t, kDrumStepCount>, kDrumCount> frequencyHz{};
  std::int16_t at(int drum, int step) const { return frequencyHz.at(drum - 1).at(step - 1); }
  std::int16_t& at(int drum, int step) { return frequencyHz.at(drum - 1).at(step - 1); }
};

// The notation state every music line starts with.
inline constexpr std::int32_t kLineStartLengthValue = 32;
inline constexpr std::int32_t kLineStartOctave = 2;
inline constexpr std::int32_t kNoTripletPending = -1;

// What the notation translator reads and changes, and nothing more: the
// notation state of the line being played (reset at every music line), the
// level meters a symbol raises and the drum table. melotar translates lines
// with one of these alone; the jukebox's PlayerState is one too.
struct TranslatorState {
  std::int32_t noteLengthValue = kLineStartLengthValue;  // length number in force (L)
  std::int32_t octaveCounter = kLineStartOctave;         // 0..7, shown only
  std::int32_t tripletCounter = kNoTripletPending;
  // Levels by meter number 1..16; index 0 is unused.
  std::array<std::int16_t, kMeterCount + 1> meterLevels{};
  DrumTable drumTable;
};

struct PlayerState : TranslatorState {
  // The collection: header values, song tables and the line counter.
  SongLibrary library;

  std::int32_t currentSong = 0;  // 1..song count once start-up is done

  PlayMode playMode = PlayMode::Play;
  RepeatMode repeatMode = RepeatMode::All;

  // Meters: style 0 inactive, 1 bars, 2 columns, 3 sparks. Spark rows are
  // indexed by meter number 1..16 as the levels are; index 0 is unused.
  std::int32_t meterStyle = 0;
  std::array<std::int16_t, kMeterCount + 1> sparkRows{};
  MeterTables meterTables;

  std::string currentMusicLine;
  std::int32_t symbolPosition = 1;  // 1-based into currentMusicLine

  std::string startDirectory;
  std::string collectionFileName;
  int savedCursorRow = 1;
  int savedCursorCol = 1;

  // The program's random numbers (background shading, spark rows); main
  // seeds it from the time of day, tests with a fixed value.
  std::mt19937 random{0};

  // A random number uniform in [0, 1).
  double NextRandom() { return static_cast<double>(random()) / 4294967296.0; }
};

}  // namespace melotar
