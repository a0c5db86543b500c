/*
 * Reads a collection into a CollectionInfo and writes that as text for people or JSON for
 * programs. DescribeCollection loads the file into a player state and measures each song with it;
 * the writers work only from the resulting struct. Titles and dates stay in code page 437 inside
 * the struct and become UTF-8 only on output.
 */
#include "cli/CollectionInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/SongPlayback.h"
#include "common/Cp437.h"
#include "player/PlayerState.h"

namespace melotar::cli {

CollectionInfo DescribeCollection(const std::string& path) {
  PlayerState state;
  LoadCollectionAsJukebox(state, path);
  CollectionInfo info;
  info.path = path;
  info.title = state.library.collectionTitle();
  info.generationDate = state.library.generationDate();
  info.generationTime = state.library.generationTime();
  // The full count is kept even above the limit, while the song list and the total time cover at
  // most kMaxSongs songs.
  info.songCount = state.library.songCount();
  // The songs jukebox plays, in its order: 1 up to the song count.
  const std::int32_t last = std::min(info.songCount, SongLibrary::kMaxSongs);
  for (std::int32_t song = 1; song <= last; ++song) {
    SongInfo songInfo;
    songInfo.number = song;
    songInfo.title = state.library.songTitle(song);
    songInfo.lines = state.library.songLength(song);
    songInfo.playingSeconds = JukeboxPlayingSeconds(state, song);
    info.totalSeconds += songInfo.playingSeconds;
    info.songs.push_back(std::move(songInfo));
  }
  return info;
}

std::string FormatPlayingTime(double seconds) {
  const auto centiseconds = static_cast<long long>(std::llround(std::max(seconds, 0.0) * 100));
  const long long hours = centiseconds / 360000;
  const long long minutes = centiseconds / 6000 % 60;
  const long long wholeSeconds = centiseconds / 100 % 60;
  char text[48];
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%02lld", hours, minutes, wholeSeconds, centiseconds % 100);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", minutes, wholeSeconds, centiseconds % 100);
  }
  return text;
}

void WriteInfoText(std::ostream& out, const CollectionInfo& info) {
  out << info.path << "\n";
  out << "  Title:      " << cp437ToUtf8(info.title) << "\n";
  out << "  Generated:  " << cp437ToUtf8(info.generationDate) << " " << cp437ToUtf8(info.generationTime) << "\n";
  out << "  Songs:      " << info.songCount << "\n";
  out << "  Total time: " << FormatPlayingTime(info.totalSeconds) << "\n";
  if (info.songs.empty()) return;
  out << "  Song  Lines       Time  Title\n";
  for (const SongInfo& song : info.songs) {
    // Only the numeric columns go through the fixed buffer, with widths matching the heading; the
    // title is streamed separately, so its length does not matter.
    char row[64];
    std::snprintf(row, sizeof row, "  %4d  %5d  %9s  ", song.number, song.lines,
                  FormatPlayingTime(song.playingSeconds).c_str());
    out << row << cp437ToUtf8(song.title) << "\n";
  }
}

// Returns the text with its quotes. Input must already be UTF-8, as bytes from 0x20 up, except
// quote and backslash, are copied unchanged.
std::string JsonString(std::string_view utf8) {
  std::string text = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': text += "\\\""; break;
      case '\\': text += "\\\\"; break;
      case '\n': text += "\\n"; break;
      case '\r': text += "\\r"; break;
      case '\t': text += "\\t"; break;
      default:
        if (byte < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", byte);
          text += escape;
        } else {
          text += c;
        }
    }
  }
  return text + "\"";
}

// Gives a bare JSON number with three decimals, so 12.5 is written as 12.500.
std::string JsonSeconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

// Writes one object on a single line without a line break after it; the caller adds brackets and
// separators.
void WriteCollectionJson(std::ostream& out, const CollectionInfo& info) {
  out << "{\"file\": " << JsonString(info.path) << ", \"title\": " << JsonString(cp437ToUtf8(info.title))
      << ", \"generationDate\": " << JsonString(cp437ToUtf8(info.generationDate))
      << ", \"generationTime\": " << JsonString(cp437ToUtf8(info.generationTime))
      << ", \"songCount\": " << info.songCount << ", \"totalSeconds\": " << JsonSeconds(info.totalSeconds)
      << ", \"songs\": [";
  for (std::size_t k = 0; k < info.songs.size(); ++k) {
    const SongInfo& song = info.songs[k];
    out << (k ? ", " : "") << "{\"number\": " << song.number << ", \"title\": " << JsonString(cp437ToUtf8(song.title))
        << ", \"lines\": " << song.lines << ", \"playingSeconds\": " << JsonSeconds(song.playingSeconds) << "}";
  }
  out << "]}";
}

void WriteInfoJson(std::ostream& out, const std::vector<CollectionInfo>& infos) {
  out << "[";
  for (std::size_t i = 0; i < infos.size(); ++i) {
    out << (i ? ",\n " : "\n ");
    WriteCollectionJson(out, infos[i]);
  }
  // An empty list closes on the opening line as "[]"; otherwise the bracket gets a line of its
  // own.
  out << (infos.empty() ? "]\n" : "\n]\n");
}

}  // namespace melotar::cli
