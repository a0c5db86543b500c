/*
 * Adds the playing song to the favourites file, or removes it when that file is the one playing,
 * and reports the result on two text rows. The copy is taken from the same library that playback
 * reads, so its line position is saved and put back. Each message waits for a key before playback
 * goes on.
 */
#include "jukebox/FavouriteKey.h"

#include <string>
#include <system_error>

#include "common/NumberText.h"
#include "common/RunTimeError.h"
#include "jukebox/Favourites.h"
#include "jukebox/Widgets.h"

namespace melotar {
namespace {

constexpr int kPromptTextRow = 10;
constexpr int kMessageTextRow = 11;
constexpr std::size_t kTextRowWidth = 50;

// Compares the files themselves, not the spelling of their paths, so a relative name or a link
// also matches. When the comparison fails, for instance because no favourites exist yet, the
// answer is false and F adds the song.
bool IsFavouritesFile(const JukeboxState& state, const std::filesystem::path& favourites) {
  if (state.worldCollection) return false;
  std::error_code error;
  return std::filesystem::equivalent(state.library.fileName(), favourites, error) && !error;
}

// The song playing, copied from the library without moving the line the
// player reads next.
SongCopy CopyPlayingSong(JukeboxState& state) {
  // Must be taken before the copying, which moves the counter.
  const std::int32_t next = state.library.lineCounter();
  SongCopy copy = CopySong(state, state.currentSong);
  copy.title = CopyTitle(state.library, state.currentSong, state.worldCollection);
  state.library.GotoLine(next);
  return copy;
}

void ShowUntilKey(JukeboxIo& io, const std::string& first, const std::string& second) {
  ShowBoxTextRow(io.screen, kPromptTextRow, first);
  ShowBoxTextRow(io.screen, kMessageTextRow, second.empty() ? "Press a key." : second + " Press a key.");
  io.present();
  io.terminal.waitKey();
  ShowTextRow(io.screen, kPromptTextRow, std::string(kTextRowWidth, ' '));
  ShowTextRow(io.screen, kMessageTextRow, std::string(kTextRowWidth, ' '));
}

}  // namespace

void ToggleFavourite(JukeboxState& state, JukeboxIo& io, const std::filesystem::path& favourites) {
  if (state.currentSong < 1 || state.currentSong > state.library.songCount()) return;
  // CopyPlayingSong saves only a line number, so a place inside a line could not be restored
  // afterwards.
  if (state.library.InLine()) {
    ShowUntilKey(io, "This line is too long to copy while it plays:", "press F again at the next line.");
    return;
  }
  try {
    if (IsFavouritesFile(state, favourites)) {
      const bool removed = RemoveFavourite(favourites, state.currentSong);
      ShowUntilKey(io,
                   removed ? "Song" + numberText(state.currentSong) + " is out of the favourites"
                           : "Song" + numberText(state.currentSong) + " is no longer in the favourites",
                   "(they change when loaded again).");
      return;
    }
    const SongCopy copy = CopyPlayingSong(state);
    const std::int32_t number = AddFavourite(favourites, copy);
    ShowUntilKey(io, "Favourite" + numberText(number) + ": " + copy.title,
                 "Added to " + favourites.filename().string() + ".");
  } catch (const RunTimeError& error) {
    ShowUntilKey(io, "No favourite: " + std::string(error.what()), "(error " + plainDecimal(error.number()) + ").");
  } catch (const std::exception& error) {
    // Takes the errors without a number, such as the length_error of a full collection;
    // RunTimeError has to be caught first for its number to be shown.
    ShowUntilKey(io, "No favourite: " + std::string(error.what()), "");
  }
}

}  // namespace melotar
