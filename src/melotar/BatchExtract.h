#pragma once
// Extraction of many world files at once: one TUN file per world, written as
// the single-world extractor writes it (the title is the world's file name
// without its extension) with "#play" read in any case as the players read
// worlds, or by tunemine's exact rule when asked, worlds spread over worker
// threads. A world that
// fails is reported and the others go on; an existing file is never replaced
// unless overwriting is asked for.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "music/Extractor.h"

namespace melotar {

struct BatchOptions {
  std::vector<std::filesystem::path> worlds;
  std::filesystem::path outputDirectory = ".";
  std::int32_t minimumLineLength = kDefaultMinimumLineLength;  // 0 means the default
  bool overwrite = false;
  bool titles = false;   // a song-title line per song, named by its board and object
  bool exact = false;    // "#play" only as written, byte for byte what tunemine writes
  unsigned threads = 0;  // 0: one per core
  std::string dateText;  // MM-DD-YYYY for every file of the run
  std::string timeText;  // HH:MM:SS
};

struct WorldOutcome {
  std::filesystem::path world;
  std::filesystem::path output;
  bool succeeded = false;
  std::string error;  // one line, when it failed
  std::string note;   // one line about a world converted whole but not read whole
  ExtractionResult result;
};

struct BatchSummary {
  std::vector<WorldOutcome> worlds;  // in the order given
  std::int64_t songs = 0;
  std::int64_t musicLines = 0;
  std::int64_t failures = 0;
  unsigned threadsUsed = 0;
};

// The TUN file name for a world: its name without extension made portable
// (PortableFileName), then ".tun".
std::filesystem::path OutputNameFor(const std::filesystem::path& world);

// How a world inside an archive is named in messages: "game.zip:TOWN.ZZT".
std::string MemberName(const std::filesystem::path& archive, const std::string& member);
// The collection title for a world: its file name without the extension,
// control bytes as blanks.
std::string TitleFor(const std::filesystem::path& world);

// The extractor's settings for a world of this run with this title.
ExtractionSettings SettingsFor(const std::string& title, const BatchOptions& options);

// Converts one world into `output`; throws RunTimeError (with a message that
// names the file) when it fails, leaving no partial file behind.
// With titles, a world whose structure is damaged gets `note` set.
ExtractionResult ExtractWorld(const std::filesystem::path& world, const std::filesystem::path& output,
                              const BatchOptions& options, std::string* note = nullptr);

// Converts every world, in parallel; an archive among them gives its worlds
// (read in memory) in its place. `worldDone` is called (from any worker)
// after each world with the number finished so far.
BatchSummary ExtractWorlds(const BatchOptions& options, const std::function<void(std::int64_t)>& worldDone = {});

// Sets the summary's failures, songs and lines from its outcomes.
void CountOutcomes(BatchSummary& summary);

}  // namespace melotar
