// F while a song plays: a copy of its lines and its title goes to the end of
// the favourites file, and playback goes on from where it was; F while the
// favourites play takes the song out; a file that cannot be written is said
// on the screen and nothing else changes.
#include <gtest/gtest.h>

#include "JukeboxFixture.h"
#include "jukebox/FavouriteKey.h"
#include "jukebox/Favourites.h"
#include "terminal/Keys.h"

namespace melotar::testing {
namespace {

class FavouritesTest : public JukeboxFixture {
 protected:
  // The songs of the favourites file: "title|line|line".
  std::vector<std::string> Favourites() const {
    std::vector<std::string> songs;
    for (const NumberedCopy& song : ReadSongCopies(favourites)) {
      std::string text = song.copy.title;
      for (const std::string& line : song.copy.lines) text += "|" + line;
      songs.push_back(text);
    }
    return songs;
  }
  // Text row r as the message showed it, before the key took it away.
  std::string Shown(int textRow) const { return TextAt(terminal.presented(), textRow + 3, 7, 50); }
  void PressF() {
    terminal.pushKey("x");  // closes the message
    ToggleFavourite(*state, io, favourites);
  }
  std::filesystem::path favourites = dir.path() / "data" / "melotar" / "favourites.tun";
};

TEST_F(FavouritesTest, AddsTheSongPlayingAndPlaybackGoesOnWhereItWas) {
  Load({Song{{"cde", "fga"}}, Song{{"tcc", "tdd", "tee"}}}, {"; $SONG TITLE 2 Second"});
  state->currentSong = 2;
  GoToSongStart(*state, 2);
  state->currentMusicLine = ReadMusicLine(*state);
  const std::int32_t next = state->library.lineCounter();
  PressF();
  EXPECT_NE(Shown(10).find("Favourite 1: Second"), std::string::npos) << Shown(10);
  EXPECT_EQ(state->library.lineCounter(), next);
  EXPECT_EQ(ReadMusicLine(*state), "tdd");
  state->currentSong = 1;
  PressF();
  EXPECT_EQ(Favourites(), (std::vector<std::string>{"Second|tcc|tdd|tee", "Test set 1|cde|fga"}));
  // The message went with the key.
  EXPECT_EQ(TextRow(10), std::string(50, ' '));
}

TEST_F(FavouritesTest, WhileTheFavouritesPlayFTakesTheSongOut) {
  WriteFavourites(favourites, {SongCopy{"One", {"cc"}}, SongCopy{"Two", {"dd"}}, SongCopy{"Three", {"ee"}}});
  state->startDirectory = dir.path().string();
  ASSERT_EQ(LoadCollectionForPlayback(*state, io, favourites.string()), StartUpOutcome::Ready);
  state->currentSong = 2;
  PressF();
  EXPECT_NE(Shown(10).find("Song 2 is out of the favourites"), std::string::npos) << Shown(10);
  EXPECT_EQ(Favourites(), (std::vector<std::string>{"One|cc", "Three|ee"}));
}

TEST_F(FavouritesTest, AFolderThatCannotBeMadeIsSaidAndNothingChanges) {
  Load({Song{{"cde"}}});
  state->currentSong = 1;
  // A file where the data folder should be.
  std::filesystem::create_directories(favourites.parent_path().parent_path());
  writeFile(favourites.parent_path(), "not a folder");
  const std::int32_t next = state->library.lineCounter();
  PressF();
  EXPECT_NE(Shown(10).find("No favourite: "), std::string::npos) << Shown(10);
  EXPECT_EQ(readFile(favourites.parent_path()), "not a folder");
  EXPECT_EQ(state->library.lineCounter(), next);
}

TEST_F(FavouritesTest, FullFavouritesAreSaidAndKeptWhole) {
  std::vector<SongCopy> full;
  for (int song = 1; song <= 500; ++song) full.push_back(SongCopy{"Song " + std::to_string(song), {"c"}});
  WriteFavourites(favourites, full);
  Load({Song{{"cde"}}});
  state->currentSong = 1;
  PressF();
  EXPECT_NE(Shown(10).find("No favourite: the favourites are full (500 songs)"), std::string::npos) << Shown(10);
  const std::vector<std::string> kept = Favourites();
  ASSERT_EQ(kept.size(), 500U);
  EXPECT_EQ(kept.back(), "Song 500|c");
}

}  // namespace
}  // namespace melotar::testing
