/*
 * Keeps no list between calls: adding and removing each read all songs from the file, change the
 * list in memory and write the whole collection again. A song's number is thus its place in the
 * list last written.
 */
#include "jukebox/Favourites.h"

#include <stdexcept>
#include <string>
#include <system_error>

#include "common/RunTimeError.h"
#include "common/TunMarkers.h"
#include "platform/LocalTime.h"
#include "platform/TextFile.h"
#include "platform/WholeFile.h"

namespace melotar {
namespace {

constexpr char kFavouritesTitle[] = "Favourites";

// The old numbers are dropped because the order alone decides the new ones.
std::vector<SongCopy> JustTheSongs(std::vector<NumberedCopy> numbered) {
  std::vector<SongCopy> songs;
  songs.reserve(numbered.size());
  for (NumberedCopy& song : numbered) songs.push_back(std::move(song.copy));
  return songs;
}

}  // namespace

std::vector<NumberedCopy> ReadSongCopies(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return {};
  // A play state of its own leaves the collection being played, and its position, alone.
  CollectionPlayState state;
  state.library.OpenLibrary(OpenCollectionFile(file.string()));
  state.library.ReadHeaders();
  state.library.setSongCount(0);
  state.library.IndexSongs();
  return CopyAllSongs(state);
}

void WriteFavourites(const std::filesystem::path& file, const std::vector<SongCopy>& songs) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  // The error is tested, not the return value, which is also false when the folder already exists.
  if (error) throwFromErrno(error.value(), file.parent_path().string());
  const auto [dateText, timeText] = LocalDateAndTime();
  WholeFileRules rules;
  rules.replace = true;
  WholeFile out(file.string(), rules);
  out.write(CollectionOfCopies(kFavouritesTitle, songs, dateText, timeText));
  // Only the commit puts the new text in place, so it must come last.
  out.commit();
}

std::int32_t AddFavourite(const std::filesystem::path& file, SongCopy song) {
  std::vector<SongCopy> songs = JustTheSongs(ReadSongCopies(file));
  // A song past what a collection holds would not play, and the next
  // rewrite (which reads songs 1 to 500) would drop it.
  if (songs.size() >= static_cast<std::size_t>(tun::kMaxSongs))
    throw std::length_error("the favourites are full (" + std::to_string(tun::kMaxSongs) + " songs)");
  songs.push_back(std::move(song));
  WriteFavourites(file, songs);
  // Songs count from 1, so the new size is the number of the song just added.
  return static_cast<std::int32_t>(songs.size());
}

bool RemoveFavourite(const std::filesystem::path& file, std::int32_t number) {
  std::vector<NumberedCopy> numbered = ReadSongCopies(file);
  const auto gone =
      std::find_if(numbered.begin(), numbered.end(), [&](const NumberedCopy& song) { return song.number == number; });
  // Nothing is written when the number is not found.
  if (gone == numbered.end()) return false;
  numbered.erase(gone);
  WriteFavourites(file, JustTheSongs(std::move(numbered)));
  return true;
}

}  // namespace melotar
