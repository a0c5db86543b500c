#pragma once
// The song data of notedesk: the collection stays in its TUN bytes (a file
// platform opened, or a block of memory). Loading reads the collection title
// and one list entry per song-title line; playing a song reads its lines from
// the bytes again. Each routine reads its source from where it stands.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ByteSource.h"

namespace melotar::notedesk {

// One entry of the song list: the text shown (" 1. Town theme") and the song
// that its title line names, which is the song it plays.
struct SongEntry {
  std::string text;
  int songNumber = 0;
};

struct LoadedCollection {
  // The last collection-title line's title; empty optional when the file has
  // none (the caption then keeps what it showed before).
  std::optional<std::string> title;
  std::vector<SongEntry> entries;
};

// The path that load collection opens: the given path, its case kept, with
// ".tun" appended unless it already ends in ".tun" in any case.
std::string CollectionPathFor(std::string_view path);

// Reads the collection's entries. Throws what the source throws when it
// cannot be read; nothing is returned half-read.
LoadedCollection ReadCollectionEntries(ByteSource& collection);

// The song count as the list's tag holds it: decimal with one leading blank
// (" 0", " 12"), and back. A tag that holds no number counts as 0.
std::string SongCountTag(int count);
int SongCountFromTag(std::string_view tag);

// The song numbers that ForEachSongLine finds a start for, in file order,
// each once: lines that, trimmed and in upper case, are "; $SONG " with one
// or two blanks before a decimal number written without leading zeros.
// Throws what the source throws when it cannot be read.
std::vector<int> SongNumbersInFile(ByteSource& collection);

// Reads the collection for song `songNumber`: finds the first line equal
// (trimmed, upper case) to "; $SONG " + number, with one or two blanks, then
// hands each following line, trimmed and in lower case, to `playLine` until a
// "; $song ends" line or the end of the bytes. A read that fails (a device
// error) ends the song where it failed, like the end of the bytes.
void ForEachSongLine(ByteSource& collection, int songNumber, const std::function<void(const std::string&)>& playLine);

// How much of a line ForEachSongLineInPieces reads at a time.
inline constexpr std::size_t kSongLinePieceBytes = 64 * 1024;

// The same lines as ForEachSongLine, without holding any of them whole: each
// line goes to `linePiece` in pieces (trimmed and in lower case, at most about
// `pieceBytes` each), then `lineEnd` is called. The trailing blanks of a line
// are never handed on, whatever the pieces.
void ForEachSongLineInPieces(ByteSource& collection, int songNumber,
                             const std::function<void(std::string_view)>& linePiece,
                             const std::function<void()>& lineEnd, std::size_t pieceBytes = kSongLinePieceBytes);

}  // namespace melotar::notedesk
