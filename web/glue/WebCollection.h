#pragma once
// A collection opened on the web page: a TUN file, a world or the worlds of
// an archive, held in memory as a TUN collection under the name of the file
// opened, which melotar's own readers read as they read a file.
#include <cstdint>
#include <string>
#include <vector>

#include "melotar/InputFile.h"

namespace melotar::web {

class WebCollection {
 public:
  // Opens `bytes` as the file `name`: a world by its extension (.ZZT, .SZT,
  // .SAV), else a TUN file. Returns "" when it opened, else the message.
  std::string openFile(const std::string& name, const std::string& bytes);

  // The worlds of an archive, one at a time, then finishArchive(title).
  void addArchiveWorld(const std::string& member, const std::string& bytes);
  std::string finishArchive(const std::string& title);

  // What `melotar info --json` says of the collection: title, songs with
  // their titles, lines and playing times, by the translator named
  // ("jukebox", "studio" or "zzt"), plus the world each song comes from for
  // an archive, and a note on damaged boards.
  std::string describeJson(const std::string& translator) const;

  // The song numbers the translator plays, in the order it finds them.
  std::vector<std::int32_t> songsFor(const std::string& translator) const;

  // A WAV file of the songs, the same bytes `melotar render` writes.
  std::string renderWav(const std::vector<std::int32_t>& songs, const std::string& translator, int sampleRate,
                        int volumePercent) const;

  const melotar::CollectionSource& source() const { return source_; }
  const std::string& name() const { return name_; }
  const std::string& note() const { return note_; }

 private:
  // Holds `text` as the collection, named as the file opened.
  void hold(std::string text);
  // For an archive: the index in members_ of the world song `number` came from.
  std::size_t WorldOfSong(std::int64_t number) const;

  melotar::CollectionSource source_;
  std::string name_;
  std::string note_;  // a line on damage that did not stop the opening
  // For an archive: each world read, by its member name, in archive order.
  std::vector<std::string> members_;
  // For each of members_, the number of its last song (songs are numbered
  // on from world to world; a world without songs repeats the one before).
  std::vector<std::int64_t> lastSongs_;
  std::vector<std::pair<std::string, std::string>> pendingWorlds_;
};

}  // namespace melotar::web
