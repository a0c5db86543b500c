#pragma once
// The jukebox file browser on a fresh current directory, driven by scripted
// keys on a terminal in memory, and the screen rows its tests read.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "jukebox/FileBrowser.h"
#include "support/TempDirectory.h"
#include "terminal/MemoryTerminal.h"
#include "terminal/TextScreen.h"

namespace melotar::testing {

// The end of a directory entry.
inline const std::string kDir(1, kDirectoryMark);

inline std::string textAt(const TextScreen& screen, int row, int col, std::size_t length) {
  return screen.rowText(row).substr(static_cast<std::size_t>(col - 1), length);
}

// Screen row 21 is the information row, row 22 the count row.
inline std::string infoRow(const TextScreen& screen) { return textAt(screen, 21, 7, 50); }
inline std::string countRow(const TextScreen& screen) { return textAt(screen, 22, 7, 46); }

inline std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

class BrowserTest : public ::testing::Test {
 protected:
  CurrentTempDirectory dir;
  TextScreen screen;
  MemoryTerminal terminal;

  // The first pass of the browser polls without waiting; an idle poll there
  // lets every scripted key be awaited after a present.
  std::string choose(std::initializer_list<std::string_view> keys) {
    terminal.pushIdle();
    terminal.pushKeys(keys);
    return ChooseFile(screen, terminal);
  }
  // The screen as presented just before the key at that point was awaited.
  const TextScreen& shown() const { return terminal.presented(); }
};

}  // namespace melotar::testing
