#pragma once
// The player's view of one open song collection (TUN bytes, from a file a
// program opened or from memory): header values, the start line, length and
// title of songs 1 to 500, and a line counter naming the line that the next
// ReadLine returns. Music is never held whole; it is read from the bytes one
// line at a time while playing.
//
// GotoLine remembers the byte offset of every 64th line start it has passed,
// so a jump costs one seek and a few lines instead of a re-read from the
// first line; the line counter and the line returned next behave exactly as
// if it had re-read.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/ByteSource.h"
#include "common/TunMarkers.h"
#include "music/ScannedLine.h"

namespace melotar {

// A collection with more lines than the line counter can number.
class TooManyLines : public std::runtime_error {
 public:
  explicit TooManyLines(std::int32_t maxLines)
      : std::runtime_error("it has more than " + std::to_string(maxLines) + " lines"), maxLines_(maxLines) {}
  std::int32_t maxLines() const { return maxLines_; }

 private:
  std::int32_t maxLines_;
};

// The path of the collection names another file than the one being played
// (replaced, or a link put in its place), so nothing is appended.
class NotTheFilePlaying : public std::runtime_error {
 public:
  NotTheFilePlaying() : std::runtime_error("the file is no longer the one playing") {}
};

class SongLibrary {
 public:
  static constexpr int kMaxSongs = tun::kMaxSongs;

  // The most lines a collection may have: the line counter, a signed 32-bit
  // number, names the line after the last one read.
  static constexpr std::int32_t kMaxLines = std::numeric_limits<std::int32_t>::max() - 1;

  // The read buffer's size: lines that lie whole in it are read where they lie.
  static constexpr std::size_t kBufferBytes = 64 * 1024;

  // `maxLines` lets a test put the line limit within reach of a small file,
  // `bufferBytes` (at least 1) put lines across the buffer's edges.
  explicit SongLibrary(std::int32_t maxLines = kMaxLines, std::size_t bufferBytes = kBufferBytes)
      : maxLines_(maxLines), buffer_(std::max<std::size_t>(bufferBytes, 1)) {}
  ~SongLibrary();
  SongLibrary(const SongLibrary&) = delete;
  SongLibrary& operator=(const SongLibrary&) = delete;

  // Reads the collection from `collection` (platform's CollectionFile, or a
  // MemoryCollection); line counter = 1. Opening again lets go of the bytes
  // read before and forgets their line offsets.
  void OpenLibrary(std::unique_ptr<CollectionBytes> collection);

  // The next line without its line end (CR LF, LF alone or CR alone); line
  // counter + 1. Throws RunTimeError 62 (input past end of file) at the end,
  // and TooManyLines before reading a line beyond maxLines.
  std::string ReadLine();

  // The next line read block by block and kept only as far as `markers`
  // ask (ScannedLine): what the passes need of a line of any length, in
  // memory that does not grow with it. Throws what ReadLine throws.
  ScannedLine ScanLine(std::initializer_list<std::string_view> markers,
                       std::size_t keptBytes = tun::kMostKeptTextBytes);

  // Whether the next line holds `marker`, read block by block; the position
  // and the line counter stay where they were.
  bool NextLineHolds(std::string_view marker);

  // Whether the rest of the line being read in pieces, after `carried` (the
  // last bytes read of it), holds `marker`; reading then goes on where it was.
  bool RestOfLineHolds(std::string_view carried, std::string_view marker);

  // The next line in pieces: appends at most `maxBytes` of it to `piece` and
  // returns true once the line and its line end have been read. From its
  // first piece on, the line counter names the line after it, as after
  // ReadLine. The first piece of a line throws what ReadLine throws.
  bool ReadLinePiece(std::string& piece, std::size_t maxBytes);

  // True when no byte of the collection is left to read.
  bool AtEnd();

  // Positions so that the next ReadLine returns line n (1-based) and sets the
  // line counter to n. Throws RunTimeError 62 for n < 1 or n beyond the last
  // line plus one, as reading forward from line 1 would.
  void GotoLine(std::int32_t lineNumber);

  // Header pass over the whole file (line counter expected to be 1): first
  // line, collection title, generation date and time, song titles.
  void ReadHeaders();

  // Index pass from line 1: records each song's first body line and raises
  // the song count (set it to 0 beforehand) to the highest song number
  // marked, so every marked song can be reached and a number without a
  // marker is an empty song. Song numbers outside 1..500, and a second
  // marker for a number, are skipped; numbers past 500 are only noted, for
  // CountSongsHeld.
  void IndexSongs();

  // The songs the index pass found: every number with a start marker, those
  // past 500 included, a number marked twice once.
  std::int64_t CountSongsHeld();

  // From the current position, reads lines until one contains "$SONG ENDS"
  // or the file ends; returns how many lines came before that line.
  std::int32_t CountSongLines();

  // Indexes the songs from a song count of 0, then measures every song that
  // has a start marker (GotoLine to it, CountSongLines); the others have
  // length 0.
  void IndexAndMeasureSongs();

  // GotoLine(1), ReadHeaders and IndexAndMeasureSongs in one pass over the
  // file: the same values and tables, the same position after; for a caller
  // that shows nothing between the passes.
  void LoadCollection();

  // Appends "; $SONG TITLE <n> <name>" CR LF to the bytes in one write at
  // their physical end, then restores the read position (the next ReadLine returns
  // what it would have returned before) and sets the song's title to the name
  // as typed (a CR or LF in the name is written as a blank). A last line
  // without a line end gets one first. If the bytes cannot be written,
  // throws RunTimeError (a collection in memory: 70), and if the name now
  // holds other bytes (CollectionBytes::beginAppend), NotTheFilePlaying;
  // either way every file, the title and the read position stay as they were.
  void AppendSongTitle(std::int32_t songNumber, std::string_view name);

  // The word after the first occurrence of a marker: the rest of the line,
  // blanks trimmed, cut before its first blank. "" when the marker is absent.
  static std::string WordAfter(std::string_view line, std::string_view marker);
  // Every "~" turned into a blank: kept from the file format, where a title
  // written with "~" for its blanks reads back with blanks (a name typed with
  // a "~" reads back without it). Pinned by
  // SongLibraryTest.HeaderValuesFollowTheCutAndTildeRules and
  // SongLibraryTest.AppendedTitleLeavesTheReadPositionWhereItWas.
  static std::string TildeToSpace(std::string_view text);
  // The leading decimal number of a text; 0 when it does not begin with one.
  // Values too large for the tables come out above kMaxSongs.
  static std::int32_t NumericValue(std::string_view text);

  // Values read by the passes.
  const std::string& fileName() const { return fileName_; }
  const std::string& firstLine() const { return firstLine_; }
  // The collection title as far as it is kept (tun::kMostKeptTextBytes),
  // and the length of the whole title.
  const std::string& collectionTitle() const { return collectionTitle_; }
  std::int64_t collectionTitleBytes() const { return collectionTitleBytes_; }
  const std::string& generationDate() const { return generationDate_; }
  const std::string& generationTime() const { return generationTime_; }
  std::int32_t lineCounter() const { return inLine_ ? lineCounter_ + 1 : lineCounter_; }
  // Whether a line is being read in pieces (ReadLinePiece has not reached its end).
  bool InLine() const { return inLine_; }
  std::int32_t songCount() const { return songCount_; }
  void setSongCount(std::int32_t count) { songCount_ = count; }

  // Song tables; a song number outside 1..500 reads as 0 / "" and setting it
  // does nothing.
  std::int32_t songStartLine(std::int32_t song) const;
  std::int32_t songLength(std::int32_t song) const;
  const std::string& songTitle(std::int32_t song) const;
  void setSongTitle(std::int32_t song, std::string title);

  static bool IsSongNumber(std::int32_t song) { return song >= 1 && song <= kMaxSongs; }

 private:
  // True when a byte is buffered, reading the next block if none is.
  bool fillBuffer() { return bufferPos_ < bufferEnd_ || readNextBlock(); }
  bool readNextBlock();
  void checkLineStart();
  // The next line, when it and its line end lie whole in the buffer (a CR
  // at the buffer's end may be the first half of a CR LF, so it does not).
  bool bufferedLine(std::string_view& line, std::size_t& lineEndBytes) const;
  // Passes a line bufferedLine found, as reading it would.
  void passBufferedLine(std::string_view line, std::size_t lineEndBytes);
  // ScanLine into `line` (its markers, its kept length), answering from the
  // read buffer where the line lies whole in it: what it answers then is
  // good until the next read.
  void scanLine(ScannedLine& line);
  // Reads on in the current line, appending at most `maxBytes` to `into`
  // (nothing when null); true when the line end was reached and passed.
  bool readLinePart(std::string* into, std::size_t maxBytes);
  std::int64_t readOffset() const { return bufferOffset_ + static_cast<std::int64_t>(bufferPos_); }
  void seekTo(std::int64_t offset);
  void closeFile();
  void rememberLineStart();
  // What the header pass takes from one line (the first line aside).
  void headerLine(const ScannedLine& line);
  // What the index pass takes from one line just read: the song it starts
  // (0 for none), or kEndOfSongs at the line that ends the index.
  static constexpr std::int32_t kEndOfSongs = -1;
  std::int32_t indexLine(const ScannedLine& line);
  void noteSongPastTables(std::int32_t song);
  void makeSongsPastTablesUnique();

  std::int32_t maxLines_;
  std::unique_ptr<CollectionBytes> collection_;
  std::string fileName_;
  std::int32_t lineCounter_ = 1;

  std::string firstLine_;
  std::string collectionTitle_;
  std::int64_t collectionTitleBytes_ = 0;
  std::string generationDate_;
  std::string generationTime_;
  std::int32_t songCount_ = 0;
  // Index 0 is unused so that song n lives at [n].
  std::array<std::int32_t, kMaxSongs + 1> songStartLine_{};
  std::array<std::int32_t, kMaxSongs + 1> songLength_{};
  std::array<std::string, kMaxSongs + 1> songTitle_{};
  // Song numbers past the tables that the index pass met, made unique from
  // time to time so a number repeated many times takes little room.
  std::vector<std::int32_t> songsPastTables_;
  std::size_t uniqueSongsPastTables_ = 0;

  // Read buffer over the file: bytes [bufferPos_, bufferEnd_) of buffer_
  // start at file offset bufferOffset_ + bufferPos_.
  std::vector<char> buffer_;
  std::size_t bufferPos_ = 0;
  std::size_t bufferEnd_ = 0;
  std::int64_t bufferOffset_ = 0;
  // Known line starts, in increasing line order: every kLineStartStride-th
  // line, so a jump reads at most kLineStartStride - 1 lines, mostly from the
  // buffer; and every line after a line longer than kLineBlockBytes, so no
  // jump reads a long line again. The table holds one entry per
  // kLineStartStride lines passed, and at most one per kLineBlockBytes of file.
  struct LineStart {
    std::int32_t line = 1;
    std::int64_t offset = 0;
  };
  static constexpr std::size_t kLineStartStride = 64;
  // Lines longer than this are scanned block by block instead of being built.
  static constexpr std::size_t kLineBlockBytes = 64 * 1024;
  std::vector<LineStart> lineStarts_;
  // The line NextLineHolds found whole in the buffer, so that reading it
  // next needs no second search: the buffer's fill it was found in, where it
  // starts in the buffer, its length and its line end's.
  struct PeekedLine {
    std::uint64_t fill = 0;
    std::size_t at = 0;
    std::size_t bytes = 0;
    std::size_t lineEndBytes = 0;
  };
  std::uint64_t bufferFills_ = 0;  // raised whenever the buffer's bytes change
  PeekedLine peeked_;
  std::int64_t currentLineStart_ = 0;  // where the line being read began
  bool inLine_ = false;                // ReadLinePiece has read part of the current line
};

}  // namespace melotar
