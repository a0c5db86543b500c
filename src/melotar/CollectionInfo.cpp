/*
 * Measures a TUN collection and writes the result as text or JSON. DescribeCollection loads the
 * songs into a play state, takes the titles and dates from its library, and times each song under
 * the chosen translator. WriteInfoText and WriteCollectionJson then work from the finished
 * CollectionInfo alone. An entry with its error set is written as that error, without song data.
 * Titles and generation stamps are kept as CP437 and converted to UTF-8 only on output.
 */
#include "melotar/CollectionInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/Cp437.h"
#include "common/RunTimeError.h"
#include "common/TunMarkers.h"
#include "common/VisibleText.h"
#include "melotar/ErrorText.h"
#include "music/SongNavigation.h"

namespace melotar {
namespace {

constexpr std::int64_t kLinesPerProgress = 4096;

// Whether the file holds a line of the TUN format anywhere: its
// identification line or a "; $" marker, as jukebox finds them.
bool HoldsTunMarkers(const CollectionSource& collection) {
  std::unique_ptr<ByteSource> bytes;
  try {
    bytes = collection.openBytes();
  } catch (const RunTimeError&) {
    // True here keeps DescribeCollection from adding its "not a TUN collection" refusal to a file
    // that could not be opened.
    return true;  // the reader has said why already
  }
  constexpr std::size_t kChunk = 64 * 1024;
  // One byte less than the identification line is carried over between reads, enough to find a
  // line split across two chunks, yet too short to hold a whole one already searched.
  const std::size_t overlap = tun::kIdentification.size() - 1;
  std::string window;
  std::vector<char> chunk(kChunk);
  for (std::uint64_t offset = 0;;) {
    const std::size_t got = bytes->readAt(offset, std::span<char>(chunk.data(), chunk.size()));
    if (got == 0) return false;
    offset += got;
    window.append(chunk.data(), got);
    if (window.find("; $") != std::string::npos || window.find(tun::kIdentification) != std::string::npos) return true;
    // The minimum keeps the count from wrapping below zero: a window shorter than the overlap is
    // kept whole.
    window.erase(0, window.size() - std::min(window.size(), overlap));
  }
}

}  // namespace

CollectionInfo DescribeCollection(const CollectionSource& collection, Translator translator,
                                  const InfoProgress& progress) {
  CollectionPlayState state;
  // Loading fills the state that everything below reads, so it has to come first.
  const std::vector<IndexedSong> indexed = LoadCollectionAsJukebox(state, collection);
  CollectionInfo info;
  info.path = collection.name();
  info.title = state.library.collectionTitle();
  info.titleBytes = state.library.collectionTitleBytes();
  info.generationDate = state.library.generationDate();
  info.generationTime = state.library.generationTime();
  info.songCount = state.library.songCount();
  info.songsHeld = state.library.CountSongsHeld();
  // The file is scanned for markers only when no song was held, so an ordinary collection is not
  // read a second time here. A file with markers but no songs is still described.
  if (info.songsHeld == 0 && !HoldsTunMarkers(collection))
    throw Refusal(collection.name() + ": not a TUN collection (no \"; $\" marker line in it)");
  info.missingSongs = MissingSongNumbers(indexed);
  // All lines are summed before any song is timed, so that progress has its final total from the
  // first call.
  std::int64_t totalLines = 0;
  for (const IndexedSong& song : indexed) totalLines += song.lines;
  // Progress is told every kLinesPerProgress lines and at each song's end:
  // told for every line, it would cost more than counting a short line.
  std::int64_t linesDone = 0;
  std::int64_t linesTold = 0;
  const auto tell = [&] {
    if (linesDone == linesTold) return;
    linesTold = linesDone;
    progress(linesDone, totalLines);
  };
  // Stays empty when the caller wants no progress, and is passed on like that to the timing
  // functions.
  LineDone lineDone;
  if (progress) {
    lineDone = [&] {
      if (++linesDone % kLinesPerProgress == 0) tell();
    };
  }
  for (const IndexedSong& song : indexed) {
    SongInfo songInfo;
    songInfo.number = song.number;
    songInfo.title = state.library.songTitle(song.number);
    songInfo.lines = song.lines;
    songInfo.playingSeconds = translator == Translator::Zzt ? ZztPlayingSeconds(state, song.number, lineDone)
                                                            : JukeboxPlayingSeconds(state, song.number, lineDone);
    info.totalSeconds += songInfo.playingSeconds;
    info.songs.push_back(std::move(songInfo));
    if (progress) tell();
  }
  return info;
}

std::string FormatPlayingTime(double seconds) {
  // Rounding happens once, before the split into units, so 59.999 seconds becomes 6000
  // centiseconds and prints as "1:00.00", not "0:60.00". Negative times count as zero.
  const auto centiseconds = static_cast<long long>(std::llround(std::max(seconds, 0.0) * 100));
  const long long hours = centiseconds / 360000;
  const long long minutes = centiseconds / 6000 % 60;
  const long long wholeSeconds = centiseconds / 100 % 60;
  char text[48];
  // Hours appear only when there are some: 3725.5 seconds gives 372550 centiseconds and prints as
  // "1:02:05.50", while 65 seconds prints as "1:05.00".
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%02lld", hours, minutes, wholeSeconds, centiseconds % 100);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", minutes, wholeSeconds, centiseconds % 100);
  }
  return text;
}

namespace {

// titleBytes holds the title's full length, so a larger value than the bytes kept in title means
// that only its start is there.
bool TitleWasCut(const CollectionInfo& info) { return info.titleBytes > static_cast<std::int64_t>(info.title.size()); }

// "2, 4-6, 9": runs of numbers as ranges.
std::string NumberRanges(const std::vector<std::int32_t>& numbers) {
  std::string text;
  // Ranges form only where a number is directly followed by its successor, so the list should be
  // in ascending order. A run of two is written as a range as well: 1, 2 becomes "1-2".
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t end = i;
    while (end + 1 < numbers.size() && numbers[end + 1] == numbers[end] + 1) ++end;
    if (!text.empty()) text += ", ";
    text += std::to_string(numbers[i]);
    if (end > i) text += "-" + std::to_string(numbers[end]);
    i = end + 1;
  }
  return text;
}

}  // namespace

namespace {
// Right-aligns `text` in `width` columns.
std::string padLeft(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// The songs' table: each column as wide as its widest value, and never
// narrower than its usual width, so a song of 100,000 lines or 100 hours
// keeps the columns under their headings.
void WriteSongTable(std::ostream& out, const std::vector<SongInfo>& songs) {
  struct Row {
    std::string number, lines, time;
  };
  // Every row is formatted before anything is printed, because the heading already needs the final
  // widths.
  std::vector<Row> rows;
  rows.reserve(songs.size());
  std::size_t numberWidth = 4, linesWidth = 5, timeWidth = 9;
  for (const SongInfo& song : songs) {
    Row row{std::to_string(song.number), std::to_string(song.lines), FormatPlayingTime(song.playingSeconds)};
    numberWidth = std::max(numberWidth, row.number.size());
    linesWidth = std::max(linesWidth, row.lines.size());
    timeWidth = std::max(timeWidth, row.time.size());
    rows.push_back(std::move(row));
  }
  out << "  " << padLeft("Song", numberWidth) << "  " << padLeft("Lines", linesWidth) << "  "
      << padLeft("Time", timeWidth) << "  Title\n";
  // The title comes last and is not padded, so its length cannot push another column out of place.
  for (std::size_t i = 0; i < songs.size(); ++i) {
    out << "  " << padLeft(rows[i].number, numberWidth) << "  " << padLeft(rows[i].lines, linesWidth) << "  "
        << padLeft(rows[i].time, timeWidth) << "  " << cp437ToUtf8(songs[i].title) << "\n";
  }
}
}  // namespace

void WriteInfoText(std::ostream& out, const CollectionInfo& info) {
  if (info.error) {
    out << VisibleText(*info.error) << "\n";
    return;
  }
  out << VisibleText(info.path) << "\n";
  out << "  Title:      " << cp437ToUtf8(info.title);
  if (TitleWasCut(info)) out << "... (" << info.titleBytes << " bytes)";
  out << "\n";
  out << "  Generated:  " << cp437ToUtf8(info.generationDate) << " " << cp437ToUtf8(info.generationTime) << "\n";
  out << "  Songs:      " << info.songs.size() << "\n";
  if (!info.missingSongs.empty()) out << "  Missing:    " << NumberRanges(info.missingSongs) << "\n";
  out << "  Total time: " << FormatPlayingTime(info.totalSeconds) << "\n";
  // Without songs the summary stands alone, with no table heading under it.
  if (info.songs.empty()) return;
  WriteSongTable(out, info.songs);
}

// Quotes text as a JSON string, expecting UTF-8, so CP437 text has to be converted before it comes
// here. Each pass handles one control code, one invalid byte or one whole UTF-8 sequence, and
// moves on by exactly the bytes it used.
std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const ControlCode control = ControlCodeAt(text, i);
    const std::size_t sequence = utf8SequenceLength(text, i);
    // A control code is escaped only where a valid sequence starts. Otherwise the byte falls
    // through to the replacement below.
    if (control.bytes > 0 && sequence > 0) {
      i += control.bytes;
      switch (control.code) {
        case '\n': json += "\\n"; break;
        case '\r': json += "\\r"; break;
        case '\t': json += "\\t"; break;
        default: {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", control.code);
          json += escape;
        }
      }
      continue;
    }
    if (sequence == 0) {
      // A byte that starts no valid sequence becomes U+FFFD, and only that byte is skipped, so the
      // text after it is read afresh.
      json += "\\ufffd";
      ++i;
      continue;
    }
    // Quotes and backslashes get a backslash in front and are then copied like any other
    // character, so a"b is written as "a\"b".
    if (c == '"' || c == '\\') json += '\\';
    json.append(text.substr(i, sequence));
    i += sequence;
  }
  return json + "\"";
}

std::string JsonSeconds(double seconds) {
  char text[32];
  // Three decimals are always written, so 1.5 becomes 1.500, a plain JSON number without an
  // exponent.
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

// Writes one object without a line break after it, which leaves separators and any enclosing array
// to the caller.
void WriteCollectionJson(std::ostream& out, const CollectionInfo& info) {
  out << "{\"file\": " << JsonString(info.path) << ", \"kind\": " << JsonString(info.kind);
  if (info.error) {
    // The object is closed here, so a failed entry has only file, kind and error.
    out << ", \"error\": " << JsonString(*info.error) << "}";
    return;
  }
  out << ", \"title\": " << JsonString(cp437ToUtf8(info.title));
  // This key appears only for a cut title, so its presence tells a reader that the title is
  // incomplete.
  if (TitleWasCut(info)) out << ", \"titleBytes\": " << info.titleBytes;
  out << ", \"generationDate\": " << JsonString(cp437ToUtf8(info.generationDate))
      << ", \"generationTime\": " << JsonString(cp437ToUtf8(info.generationTime))
      << ", \"songCount\": " << info.songs.size() << ", \"missingSongs\": [";
  // The separator goes before every element but the first, since JSON allows no trailing comma; an
  // empty list gives "[]".
  for (std::size_t k = 0; k < info.missingSongs.size(); ++k) out << (k ? ", " : "") << info.missingSongs[k];
  out << "], \"totalSeconds\": " << JsonSeconds(info.totalSeconds) << ", \"songs\": [";
  for (std::size_t k = 0; k < info.songs.size(); ++k) {
    const SongInfo& song = info.songs[k];
    out << (k ? ", " : "") << "{\"number\": " << song.number << ", \"title\": " << JsonString(cp437ToUtf8(song.title))
        << ", \"lines\": " << song.lines << ", \"playingSeconds\": " << JsonSeconds(song.playingSeconds) << "}";
  }
  out << "]}";
}

}  // namespace melotar
