#pragma once
// What `melotar info` tells about a collection: its header values as jukebox
// reads them and, per song, its title, number of lines and playing time as
// jukebox plays it (measured on a virtual clock, not by waiting).
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace melotar::cli {

struct SongInfo {
  std::int32_t number = 0;
  std::string title;  // as jukebox reads it ("~" as blanks), code page 437
  std::int32_t lines = 0;
  double playingSeconds = 0;
};

struct CollectionInfo {
  std::string path;
  std::string title;
  std::string generationDate;
  std::string generationTime;
  std::int32_t songCount = 0;
  std::vector<SongInfo> songs;
  double totalSeconds = 0;
};

// Loads the collection and plays every song on a virtual clock. Throws
// RunTimeError when the file cannot be read.
CollectionInfo DescribeCollection(const std::string& path);

// "m:ss.cc" ("1:05.20"), hours in front when there are any.
std::string FormatPlayingTime(double seconds);

// A readable block per collection.
void WriteInfoText(std::ostream& out, const CollectionInfo& info);
// One JSON array of collection objects, texts in UTF-8.
void WriteInfoJson(std::ostream& out, const std::vector<CollectionInfo>& infos);
// One collection object of that array.
void WriteCollectionJson(std::ostream& out, const CollectionInfo& info);

// Seconds as a JSON number with three decimals.
std::string JsonSeconds(double seconds);

// A JSON string literal (quotes included) for UTF-8 text.
std::string JsonString(std::string_view utf8);

}  // namespace melotar::cli
