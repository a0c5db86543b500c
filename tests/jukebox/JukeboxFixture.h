#pragma once
// A jukebox on a screen in memory: a collection written to a temporary
// directory, scripted keys, a recording tone output, and the line loop run a
// few passes at a time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "jukebox/JukeboxIo.h"
#include "jukebox/JukeboxState.h"
#include "jukebox/MainLoop.h"
#include "jukebox/StartUp.h"
#include "support/RecordingToneOutput.h"
#include "support/TempDirectory.h"
#include "terminal/MemoryTerminal.h"
#include "terminal/TextScreen.h"

namespace melotar::testing {

struct Song {
  std::vector<std::string> lines;
};

// A collection as the extractor writes it, CR LF line ends; `extra` lines go
// after "; $EOF" (song titles).
inline std::string Collection(const std::vector<Song>& songs, const std::vector<std::string>& extra = {},
                              const std::string& title = "Test set") {
  std::string out = "; Melotar File v1.0\r\n; $TITLE " + title +
                    "\r\n; $GENDATE 01-31-1999\r\n; $GENTIME 13:45:00\r\n; $SONGS BEGIN\r\n";
  for (std::size_t k = 0; k < songs.size(); ++k) {
    out += "; $SONG " + std::to_string(k + 1) + "\r\n";
    for (const auto& line : songs[k].lines) out += line + "\r\n";
    out += "; $SONG ENDS\r\n";
  }
  out += "; $SONGS END\r\n; $EOF\r\n";
  for (const auto& line : extra) out += line + "\r\n";
  return out;
}

inline std::string TextAt(const TextScreen& screen, int row, int col, std::size_t length) {
  return screen.rowText(row).substr(static_cast<std::size_t>(col - 1), length);
}

class JukeboxFixture : public ::testing::Test {
 protected:
  CurrentTempDirectory dir;
  TextScreen screen;
  MemoryTerminal terminal;
  RecordingToneOutput tone;
  JukeboxIo io{screen, terminal, tone};
  std::unique_ptr<JukeboxState> state = std::make_unique<JukeboxState>();
  std::unique_ptr<LineLoop> loop;

  // Writes songs.tun and loads it as the start-up does after the browser.
  void Load(const std::string& contents) {
    testing::writeFile("songs.tun", contents);
    state->startDirectory = dir.path().string();
    ASSERT_EQ(LoadCollectionForPlayback(*state, io, "songs.tun"), StartUpOutcome::Ready);
    loop = std::make_unique<LineLoop>(*state, io);
  }
  void Load(const std::vector<Song>& songs, const std::vector<std::string>& extra = {}) {
    Load(Collection(songs, extra));
  }

  LoopExit Passes(std::int64_t count) { return loop->Run(count); }

  // The key is read by the next pass; then `after` more passes run.
  LoopExit Press(std::string_view key, std::int64_t passes = 1) {
    terminal.pushKey(key);
    return loop->Run(passes);
  }

  std::string Row(int row) const { return screen.rowText(row); }
  // Text row r of the main box (screen row r + 3) from column 7.
  std::string TextRow(int textRow, std::size_t length = 50) const { return TextAt(screen, textRow + 3, 7, length); }
};

}  // namespace melotar::testing
