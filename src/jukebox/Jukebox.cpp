#include "jukebox/Jukebox.h"

#include <filesystem>
#include <memory>

#include "jukebox/ErrorPolicy.h"
#include "jukebox/JukeboxState.h"
#include "jukebox/MainLoop.h"
#include "jukebox/StartUp.h"
#include "world/WorldCollection.h"

namespace melotar {
namespace {

// Takes the overload that reports through `ec`, so a path that cannot be resolved falls back to
// the name as given.
std::string FullPath(const std::string& fileName) {
  std::error_code ec;
  const auto path = std::filesystem::absolute(fileName, ec);
  return ec ? fileName : path.string();
}

}  // namespace

JukeboxEnd RunJukebox(JukeboxIo& io, const std::function<std::uint32_t()>& randomSeed,
                      const std::string& firstCollection) {
  // Where the browser opens: a ZIP given at the start, and after the Load key
  // the ZIP the last world came from.
  BrowserPlace place;
  try {
    for (bool firstStart = true;; firstStart = false) {
      // A restart clears the whole state and closes the collection file.
      auto state = std::make_unique<JukeboxState>();
      StartUpOutcome outcome = StartUpOutcome::Ready;
      try {
        outcome = StartUp(*state, io, randomSeed(), firstStart ? firstCollection : std::string(), place);
      } catch (const TooManyLines& error) {
        return {1,
                {"The file " + FullPath(state->collectionFileName) + " cannot be played: " + error.what() + ".", "",
                 FarewellLine(), ""}};
      } catch (const world::WorldNotPlayable& error) {
        return {1,
                {"The file " + FullPath(state->collectionFileName) + " cannot be played: " + error.what() + ".", "",
                 FarewellLine(), ""}};
      }
      switch (outcome) {
        case StartUpOutcome::NoFileChosen: return {0, {"You must select a file. (error 1)", "", FarewellLine(), ""}};
        case StartUpOutcome::NoSongs:
          return {1,
                  {"The file " + FullPath(state->collectionFileName) + " holds no songs: nothing to play.", "",
                   FarewellLine(), ""}};
        case StartUpOutcome::Ready: break;
      }
      LineLoop loop(*state, io);
      if (loop.Run() == LoopExit::Quit) return {0, {}};
    }
  } catch (const std::exception& error) {
    return {1, ErrorReport(error)};
  }
}

}  // namespace melotar
