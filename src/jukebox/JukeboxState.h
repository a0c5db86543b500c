#pragma once
// The player's one program-wide state, owned by main and passed by reference
// to every routine that reads or changes it: the open collection, the
// notation state of the line being played, the modes, the meters and the
// constant tables loaded at start-up.
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "music/SongNavigation.h"

namespace melotar {

enum class PlayMode : int { Play = 1, Stop = 2, Pause = 3 };
enum class RepeatMode : int { All = 0, One = 1 };

inline constexpr int kMeterTableSize = 13;  // levels 0..12

// Meter colours and glyphs by level 0..12, loaded at start-up.
struct MeterTables {
  std::array<std::int16_t, kMeterTableSize> colourRamp{};
  std::array<std::int16_t, kMeterTableSize> barGlyphs{};
  std::array<std::int16_t, kMeterTableSize> sparkGlyphs{};
};

// The translator state, the collection and the current song come from
// CollectionPlayState.
struct JukeboxState : CollectionPlayState {
  PlayMode playMode = PlayMode::Play;
  RepeatMode repeatMode = RepeatMode::All;
  // Shuffle: in Repeat All, every song once in a random order, then again
  // (Shuffle.h); the order and how far it has played.
  bool shuffle = false;
  // When each line of each song ends, in playback ticks from the song's
  // start (SongTimes.h); empty for a song not timed.
  std::vector<std::vector<std::int64_t>> songLineEndTicks;
  std::vector<std::int32_t> shuffleOrder;
  std::size_t shufflePlace = 0;

  // Meters: style 0 inactive, 1 bars, 2 columns, 3 sparks. Spark rows are
  // indexed by meter number 1..16 as the levels are; index 0 is unused.
  std::int32_t meterStyle = 0;
  std::array<std::int16_t, kMeterCount + 1> sparkRows{};
  MeterTables meterTables;

  // The music line being played, whole or the window of it that is held
  // (kMusicLineWindowBytes), and where that lies in the line.
  std::string currentMusicLine;
  MusicLinePlace currentMusicLinePlace;
  std::int32_t symbolPosition = 1;  // 1-based into currentMusicLine

  std::string startDirectory;
  std::string collectionFileName;
  // A world (or a world in an archive) played as the collection made of it
  // in memory; the library reads those bytes, and nothing is ever written.
  bool worldCollection = false;
  int savedCursorRow = 1;
  int savedCursorCol = 1;

  // The program's random numbers (background shading, spark rows); main
  // seeds it from the time of day, tests with a fixed value.
  std::mt19937 random{0};

  // A random number uniform in [0, 1).
  double NextRandom() { return static_cast<double>(random()) / 4294967296.0; }
};

}  // namespace melotar
