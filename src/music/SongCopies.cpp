/*
 * Reads songs out of a loaded collection into memory and writes such copies out as the text of a
 * new one. Copying goes through the shared play state, moving its read position, while building
 * the text needs only the copies. Numbers from the source are not carried over: the new text
 * counts its songs by their place in the span.
 */
#include "music/SongCopies.h"

#include "common/AsciiText.h"
#include "common/TunMarkers.h"

namespace melotar {
namespace {

void AddLine(std::string& text, std::string_view line) {
  text += line;
  text += tun::kLineEnd;
}

}  // namespace

SongCopy CopySong(CollectionPlayState& state, std::int32_t song) {
  SongCopy copy;
  copy.title = state.library.songTitle(song);
  GoToSongStart(state, song);
  const std::int32_t playing = state.currentSong;
  // The song number is switched only while the lines are read, then put back.
  state.currentSong = song;
  // The line holding the end marker stops the loop and is not copied; CollectionOfCopies writes
  // its own.
  for (std::string line = ReadMusicLine(state); line.find(tun::kSongEndsMarker) == std::string::npos;
       line = ReadMusicLine(state)) {
    copy.lines.push_back(std::move(line));
  }
  state.currentSong = playing;
  return copy;
}

std::vector<NumberedCopy> CopyAllSongs(CollectionPlayState& state) {
  std::vector<NumberedCopy> copies;
  for (std::int32_t song = 1; song <= state.library.songCount() && SongLibrary::IsSongNumber(song); ++song) {
    // A number without a start line is skipped, so the copies' numbers can have gaps.
    if (state.library.songStartLine(song) > 0) copies.push_back({song, CopySong(state, song)});
  }
  return copies;
}

std::string CopyTitle(const SongLibrary& library, std::int32_t song, bool fromWorld) {
  std::string title = std::string(trimBlanks(library.songTitle(song)));
  const std::string collection = std::string(trimBlanks(library.collectionTitle()));
  if (fromWorld && !collection.empty()) return title.empty() ? collection : collection + ": " + title;
  if (!title.empty()) return title;
  // Untitled song 3 becomes "Hits 3" in a collection titled "Hits", and "Song 3" in an untitled
  // one.
  return (collection.empty() ? "Song" : collection) + " " + std::to_string(song);
}

std::string CollectionOfCopies(std::string_view title, std::span<const SongCopy> songs, std::string_view dateText,
                               std::string_view timeText) {
  std::string text;
  for (const std::string& line : tun::HeaderLines(title, dateText, timeText)) AddLine(text, line);
  for (std::size_t i = 0; i < songs.size(); ++i) {
    AddLine(text, tun::SongStartLine(static_cast<std::int64_t>(i + 1)));
    for (const std::string& line : songs[i].lines) AddLine(text, line);
    AddLine(text, tun::kSongEndsLine);
  }
  // Each song has ended already (and no song means no end): the closing
  // lines after their "; $SONG ENDS".
  for (const std::string_view line : std::span(tun::kClosingLines).subspan(1)) AddLine(text, line);
  // Untitled songs still use up their number, so each title line matches its song's start line.
  for (std::size_t i = 0; i < songs.size(); ++i) {
    // A title holding a marker would read back as another kind of line.
    if (!songs[i].title.empty())
      text += tun::SongTitleLine(static_cast<std::int64_t>(i + 1), tun::BlankMarkers(songs[i].title));
  }
  return text;
}

}  // namespace melotar
