#pragma once
// What `melotar info` tells about a collection: its header values as jukebox
// reads them and, per song, its title, number of lines and playing time as
// jukebox (or the game) plays it, summed from the notes the tone output
// would queue, not by waiting. A collection whose song numbers have gaps is
// described as it is: the songs that exist, and the numbers that are missing.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "melotar/SongPlayback.h"

namespace melotar {

struct SongInfo {
  std::int32_t number = 0;
  std::string title;  // as jukebox reads it ("~" as blanks), code page 437
  std::int32_t lines = 0;
  double playingSeconds = 0;
};

struct CollectionInfo {
  std::string path;
  std::string title;
  // The whole title's length; more than title holds when a hostile file's
  // title was cut to what is kept of it.
  std::int64_t titleBytes = 0;
  std::string generationDate;
  std::string generationTime;
  std::int32_t songCount = 0;  // start markers jukebox counts (at most 500)
  std::int64_t songsHeld = 0;  // songs with a start marker, without that limit (SongLibrary::CountSongsHeld)
  std::vector<SongInfo> songs;
  std::vector<std::int32_t> missingSongs;  // numbers below the highest without a song
  double totalSeconds = 0;
  std::optional<std::string> error;  // the one line, when the file could not be described
  // What the file is for JSON's "kind": a failed world, archive or member
  // keeps its place in the list as an entry with its error.
  std::string kind = "collection";
};

// Progress in music lines timed: `done` of `total`, told every few thousand
// lines and after each song, so the last call tells the total.
using InfoProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Loads the collection and times every song, by jukebox's translator or the
// game's (Translator::Zzt). Throws RunTimeError or Refusal when the file
// cannot be read.
CollectionInfo DescribeCollection(const CollectionSource& collection, Translator translator = Translator::Jukebox,
                                  const InfoProgress& progress = {});

// "m:ss.cc" ("1:05.20"), hours in front when there are any.
std::string FormatPlayingTime(double seconds);

// A readable block per collection; a failed one is its error line.
void WriteInfoText(std::ostream& out, const CollectionInfo& info);
// One collection as a JSON object, texts in UTF-8; a failed one is an
// object with its file and error.
void WriteCollectionJson(std::ostream& out, const CollectionInfo& info);

// Seconds as a JSON number with three decimals.
std::string JsonSeconds(double seconds);

// A JSON string literal (quotes included). Bytes that are not UTF-8 (a file
// name in another encoding) each become U+FFFD, so the output is always valid.
std::string JsonString(std::string_view text);

}  // namespace melotar
