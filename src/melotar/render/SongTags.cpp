#include "melotar/render/SongTags.h"

#include "common/Cp437.h"

namespace melotar::cli {
namespace {

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string SongTitleOrFallback(const SongLibrary& library, std::int32_t song) {
  std::string title = Trimmed(cp437ToUtf8(library.songTitle(song)));
  if (!title.empty()) return title;
  const std::string collection = Trimmed(cp437ToUtf8(library.collectionTitle()));
  return (collection.empty() ? "Song" : collection) + " " + std::to_string(song);
}

SoundTags TagsForSongs(const SongLibrary& library, const std::vector<std::int32_t>& songs) {
  SoundTags tags;
  tags.album = Trimmed(cp437ToUtf8(library.collectionTitle()));
  tags.software = kSoftwareName;
  if (songs.size() == 1) {
    tags.title = SongTitleOrFallback(library, songs.front());
    tags.trackNumber = std::to_string(songs.front());
    tags.trackTotal = std::to_string(std::max(library.songCount(), songs.front()));
  } else {
    tags.title = tags.album;
  }
  return tags;
}

}  // namespace melotar::cli
