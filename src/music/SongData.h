#pragma once
// The song data of notedesk: the collection stays in its TUN file. Loading
// reads the collection title and one list entry per song-title line; playing
// a song reads its lines from the file again.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace melotar::studio {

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

// Reads the collection at `collectionPath` (already in the form that
// CollectionPathFor gives). Throws RunTimeError when the file cannot be
// opened or read, or is no regular file; nothing is returned half-read.
LoadedCollection ReadCollectionEntries(const std::string& collectionPath);

// The song count as the list's tag holds it: decimal with one leading blank
// (" 0", " 12"), and back. A tag that holds no number counts as 0.
std::string SongCountTag(int count);
int SongCountFromTag(std::string_view tag);

// The song numbers that ForEachSongLine finds a start for, in file order,
// each once: lines that, trimmed and in upper case, are "; $SONG " with one
// or two blanks before a decimal number written without leading zeros.
// Throws RunTimeError when the file cannot be read.
std::vector<int> SongNumbersInFile(const std::string& collectionPath);

// Reads the collection at `collectionPath` for song `songNumber`: finds the
// first line equal (trimmed, upper case) to "; $SONG " + number, with one or
// two blanks, then hands each following line, trimmed and in lower case, to
// `playLine` until a "; $song ends" line or the end of the file. Returns false
// without calling `playLine` when the file cannot be opened (or is no regular
// file), with the run-time error number in `openErrorNumber` if given.
bool ForEachSongLine(const std::string& collectionPath, int songNumber,
                     const std::function<void(const std::string&)>& playLine, int* openErrorNumber = nullptr);

// How much of a line ForEachSongLineInPieces reads at a time.
inline constexpr std::size_t kSongLinePieceBytes = 64 * 1024;

// The same lines as ForEachSongLine, without holding any of them whole: each
// line goes to `linePiece` in pieces (trimmed and in lower case, at most about
// `pieceBytes` each), then `lineEnd` is called. The trailing blanks of a line
// are never handed on, whatever the pieces.
bool ForEachSongLineInPieces(const std::string& collectionPath, int songNumber,
                             const std::function<void(std::string_view)>& linePiece,
                             const std::function<void()>& lineEnd, int* openErrorNumber = nullptr,
                             std::size_t pieceBytes = kSongLinePieceBytes);

}  // namespace melotar::studio
