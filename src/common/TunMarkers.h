#pragma once
// The marker texts of the song-collection (TUN) file. Writers and readers of
// every program take them from here, so the file format is spelt once.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/LineEnds.h"

namespace melotar::tun {

inline constexpr std::string_view kLineEnd = "\r\n";

// Lines as the writers produce them (a number or text follows where the
// marker ends in a blank).
inline constexpr std::string_view kIdentification = "; Melotar File v1.0";
inline constexpr std::string_view kTitleLine = "; $TITLE ";
inline constexpr std::string_view kGenDateLine = "; $GENDATE ";
inline constexpr std::string_view kGenTimeLine = "; $GENTIME ";
inline constexpr std::string_view kSongsBeginLine = "; $SONGS BEGIN";
inline constexpr std::string_view kSongLine = "; $SONG ";
inline constexpr std::string_view kSongEndsLine = "; $SONG ENDS";
inline constexpr std::string_view kSongsEndLine = "; $SONGS END";
inline constexpr std::string_view kEofLine = "; $EOF";
inline constexpr std::string_view kSongTitleLine = "; $SONG TITLE ";

// The layout of a TUN file, one home for its writers (tunemine's extractor,
// the players' collection of an archive): these header lines, then each song
// as its start line ("; $SONG n"), its music lines and, before the next
// song's start, kSongEndsLine; then the closing lines; then any song-title
// lines. Lines as written here have no line end; each is followed by kLineEnd.
inline std::array<std::string, 5> HeaderLines(std::string_view title, std::string_view dateText,
                                              std::string_view timeText) {
  return {std::string(kIdentification), std::string(kTitleLine) + std::string(title),
          std::string(kGenDateLine) + std::string(dateText), std::string(kGenTimeLine) + std::string(timeText),
          std::string(kSongsBeginLine)};
}
inline std::string SongStartLine(std::int64_t songNumber) {
  return std::string(kSongLine) + std::to_string(songNumber);
}
inline constexpr std::array<std::string_view, 3> kClosingLines = {kSongEndsLine, kSongsEndLine, kEofLine};

// Substrings by which the player's library recognises marker lines anywhere
// in a line (case-sensitive).
inline constexpr std::string_view kTitleMarker = "$TITLE ";
inline constexpr std::string_view kGenDateMarker = "$GENDATE ";
inline constexpr std::string_view kGenTimeMarker = "$GENTIME ";
inline constexpr std::string_view kSongTitleMarker = "$SONG TITLE";
inline constexpr std::string_view kSongsMarker = "$SONGS ";
// What the library reads the next word after (blanks skipped first): the
// song number of a title line, whose marker includes its blank, so that
// "$SONG TITLE5" names no song; and BEGIN or END after "$SONGS".
inline constexpr std::string_view kSongTitleNumberMarker = "$SONG TITLE ";
inline constexpr std::string_view kSongsWordMarker = "$SONGS";
inline constexpr std::string_view kSongMarker = "$SONG ";
inline constexpr std::string_view kSongEndsMarker = "$SONG ENDS";
inline constexpr std::string_view kEndsWord = "ENDS";
inline constexpr std::string_view kTitleWord = "TITLE";
inline constexpr std::string_view kEndWord = "END";

// The first marker that the player's library would find in `text`, or an
// empty view: a song name holding one would be read back as another kind of
// line ("Best $TITLE ever" as the collection title).
inline std::string_view FirstMarkerIn(std::string_view text) {
  // Longer markers come before "$SONG ", which each of them holds.
  for (std::string_view marker :
       {kTitleMarker, kGenDateMarker, kGenTimeMarker, kSongTitleMarker, kSongsMarker, kSongEndsMarker, kSongMarker}) {
    if (text.find(marker) != std::string_view::npos) return marker;
  }
  return {};
}

// The text with the "$" of each marker it holds turned into a blank, until
// none is left ("$TITLE x" reads " TITLE x"): a name that the library cannot
// read back as another kind of line.
inline std::string BlankMarkers(std::string text) {
  for (std::string_view marker = FirstMarkerIn(text); !marker.empty(); marker = FirstMarkerIn(text))
    text[text.find(marker)] = ' ';
  return text;
}

// The whole "; $SONG TITLE n name" line, line end included, as jukebox's
// naming and melotar's extract --titles write it. A line end inside the name
// would split the line and could forge marker lines: it is written as a blank.
inline std::string SongTitleLine(std::int64_t songNumber, std::string_view name) {
  std::string line(kSongTitleLine);
  line += std::to_string(songNumber);
  line += ' ';
  for (const char c : name) line += IsLineEndByte(c) ? ' ' : c;
  line += kLineEnd;
  return line;
}

// The player keeps songs 1 to this number.
inline constexpr int kMaxSongs = 500;

// The most of a header or title line any reader keeps: more than any screen
// shows of it, or a JSON reader needs, so a line of any length costs no more
// memory than this. Its full length is kept beside it.
inline constexpr std::size_t kMostKeptTextBytes = 4096;

// Longest song name jukebox's naming prompt takes: the prompt and the name
// fill one text row of its main box.
inline constexpr std::size_t kMaxSongNameLength = 48;

}  // namespace melotar::tun
