#pragma once
// The whole player from start to end: start-up, the line loop, restarts by
// the Load key and the error policy. main supplies the terminal, the screen
// and the tone output and prints what this returns once the terminal is
// restored.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "jukebox/JukeboxIo.h"

namespace melotar {

struct JukeboxEnd {
  int exitCode = 0;
  // Lines for the normal screen, printed after the terminal is restored.
  std::vector<std::string> messages;
};

// Runs the player until Escape, no file chosen, a collection without songs
// or a run-time error. `randomSeed` is asked at every (re)start. A
// `firstCollection` is played at once instead of asking the browser at the
// first start; the Load key still shows the browser.
JukeboxEnd RunJukebox(JukeboxIo& io, const std::function<std::uint32_t()>& randomSeed,
                      const std::string& firstCollection = {});

}  // namespace melotar
