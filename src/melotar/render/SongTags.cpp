/*
 * Builds a rendered file's tags from the library's titles, which are converted from code page 437
 * to UTF-8 and trimmed, so a title of nothing but blanks counts as missing.
 */
#include "melotar/render/SongTags.h"

#include "common/AsciiText.h"
#include "common/Cp437.h"

namespace melotar {
std::string SongTitleOrFallback(const SongLibrary& library, std::int32_t song) {
  std::string title = std::string(trimBlanks(cp437ToUtf8(library.songTitle(song))));
  if (!title.empty()) return title;
  const std::string collection = std::string(trimBlanks(cp437ToUtf8(library.collectionTitle())));
  return (collection.empty() ? "Song" : collection) + " " + std::to_string(song);
}

SoundTags TagsForSongs(const SongLibrary& library, const std::vector<std::int32_t>& songs) {
  SoundTags tags;
  tags.album = std::string(trimBlanks(cp437ToUtf8(library.collectionTitle())));
  tags.software = kSoftwareName;
  if (songs.size() == 1) {
    tags.title = SongTitleOrFallback(library, songs.front());
    tags.trackNumber = std::to_string(songs.front());
    // Keeps the total from falling below the track number: song 5 in a library that counts 3 gives
    // 5.
    tags.trackTotal = std::to_string(std::max(library.songCount(), songs.front()));
  } else {
    // An empty list of songs ends up here too.
    tags.title = tags.album;
  }
  return tags;
}

}  // namespace melotar
