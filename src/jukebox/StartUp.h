#pragma once
// The player's start-up: tables, the background and boxes, the file browser,
// loading the chosen collection and reading its first music line.
#include <cstdint>
#include <optional>
#include <string>

#include "jukebox/FileBrowser.h"
#include "jukebox/JukeboxIo.h"
#include "jukebox/JukeboxState.h"
#include "world/WorldCollection.h"

namespace melotar {

inline constexpr std::string_view kPlayerVersion = "2.2";

enum class StartUpOutcome {
  Ready,         // the first music line of song 1 is read; the loop may run
  NoFileChosen,  // the browser returned no name
  NoSongs,       // the chosen collection holds no song
};

// Start-up from seeding the random numbers to reading the first line.
// `randomSeed` comes from the time of day (main) or a test. A `givenFile`
// is loaded in place of the browser's choice. The browser opens at `place`
// and leaves there where the chosen file was; a file chosen there that
// cannot be played (no songs, unreadable, too long) opens the browser again
// at it, saying why, so only Escape leaves it without a collection.
StartUpOutcome StartUp(JukeboxState& state, JukeboxIo& io, std::uint32_t randomSeed, const std::string& givenFile,
                       BrowserPlace& place);
StartUpOutcome StartUp(JukeboxState& state, JukeboxIo& io, std::uint32_t randomSeed, const std::string& givenFile = {});

// The shaded background in 0 on 1: random shade glyphs, then the grid of
// full blocks (columns 1, 11 ... 71) and half blocks (rows 1, 6 ... 21).
void PaintBackground(JukeboxState& state, TextScreen& screen);

// Loads `fileName` as the collection once the browser has chosen it: reads
// its headers, indexes and measures the songs, shows the title, song count
// and button bar, and cues song 1 to play in Repeat All. NoSongs when the
// index finds no song start.
// With `member`, the collection is that archive member's, `fileName` only
// naming it.
StartUpOutcome LoadCollectionForPlayback(JukeboxState& state, JukeboxIo& io, const std::string& fileName,
                                         const std::optional<world::ArchivePath>& member = std::nullopt);

}  // namespace melotar
