// The library's reader: the collection's bytes, their read buffer, lines whole, in pieces
// or scanned, and jumps to a line by the line starts it remembers. The index
// passes are in SongIndex.cpp, the title appender in SongTitleAppend.cpp.
#include "music/SongLibrary.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <span>

#include "common/LineEnds.h"
#include "common/RunTimeError.h"

namespace melotar {

SongLibrary::~SongLibrary() { closeFile(); }

void SongLibrary::closeFile() { collection_.reset(); }

void SongLibrary::OpenLibrary(std::unique_ptr<CollectionBytes> collection) {
  closeFile();
  collection_ = std::move(collection);
  fileName_ = collection_ ? collection_->name() : std::string();
  bufferPos_ = bufferEnd_ = 0;
  bufferOffset_ = 0;
  lineStarts_.assign(1, LineStart{});
  lineCounter_ = 1;
  inLine_ = false;
}

bool SongLibrary::readNextBlock() {
  if (!collection_) throw RunTimeError(err::kBadFileNameOrNumber, "ReadLine");
  ++bufferFills_;
  bufferOffset_ += static_cast<std::int64_t>(bufferEnd_);
  bufferPos_ = bufferEnd_ = 0;
  // Reads name their offset, so a jump is no system call of its own.
  bufferEnd_ =
      collection_->readAt(static_cast<std::uint64_t>(bufferOffset_), std::span<char>(buffer_.data(), buffer_.size()));
  return bufferEnd_ > 0;
}

void SongLibrary::seekTo(std::int64_t offset) {
  // A target inside the bytes already buffered needs no system call.
  std::int64_t bufferedEnd = bufferOffset_ + static_cast<std::int64_t>(bufferEnd_);
  if (offset >= bufferOffset_ && offset <= bufferedEnd && bufferEnd_ > 0) {
    bufferPos_ = static_cast<std::size_t>(offset - bufferOffset_);
    return;
  }
  // Reads name their offset (pread), so a jump is no system call of its own.
  bufferOffset_ = offset;
  bufferPos_ = bufferEnd_ = 0;
}

void SongLibrary::rememberLineStart() {
  const std::int64_t offset = readOffset();
  if (lineCounter_ <= lineStarts_.back().line) return;
  // Only every kLineStartStride-th line start is kept, so that memory stays
  // small for collections of millions of lines; and the start after a long
  // line, so that no jump reads that line again.
  const auto lineIndex = static_cast<std::size_t>(lineCounter_ - 1);
  const bool afterLongLine = offset - currentLineStart_ > static_cast<std::int64_t>(kLineBlockBytes);
  if (lineIndex % kLineStartStride == 0 || afterLongLine) lineStarts_.push_back({lineCounter_, offset});
}

bool SongLibrary::AtEnd() { return !fillBuffer(); }

void SongLibrary::checkLineStart() {
  if (!fillBuffer()) throw RunTimeError(err::kInputPastEndOfFile, fileName_);
  currentLineStart_ = readOffset();
  // Refused before the counter could pass the largest number it holds.
  if (lineCounter_ > maxLines_) throw TooManyLines(maxLines_);
}

bool SongLibrary::readLinePart(std::string* into, std::size_t maxBytes) {
  while (fillBuffer()) {
    const char* begin = buffer_.data() + bufferPos_;
    const char* end = begin + std::min(bufferEnd_ - bufferPos_, maxBytes);
    const char* stop = FindLineEnd(begin, end);
    if (into != nullptr) into->append(begin, stop);
    const auto taken = static_cast<std::size_t>(stop - begin);
    bufferPos_ += taken;
    maxBytes -= taken;
    if (stop == end) {
      if (maxBytes == 0) return false;
      continue;
    }
    const char terminator = *stop;
    ++bufferPos_;
    if (fillBuffer() && ContinuesLineEnd(terminator, buffer_[bufferPos_])) ++bufferPos_;
    break;
  }
  ++lineCounter_;
  rememberLineStart();
  return true;
}

std::string SongLibrary::ReadLine() {
  checkLineStart();
  inLine_ = false;
  std::string line;
  readLinePart(&line, std::string::npos);
  return line;
}

bool SongLibrary::bufferedLine(std::string_view& line, std::size_t& lineEndBytes) const {
  const char* begin = buffer_.data() + bufferPos_;
  const char* end = buffer_.data() + bufferEnd_;
  const char* stop = FindLineEnd(begin, end);
  if (stop == end) return false;
  lineEndBytes = 1;
  if (*stop == kCarriageReturn) {
    // The LF of a CR LF may be the first byte of the next block.
    if (stop + 1 == end) return false;
    if (ContinuesLineEnd(*stop, *(stop + 1))) lineEndBytes = 2;
  }
  line = std::string_view(begin, static_cast<std::size_t>(stop - begin));
  return true;
}

void SongLibrary::passBufferedLine(std::string_view line, std::size_t lineEndBytes) {
  bufferPos_ += line.size() + lineEndBytes;
  ++lineCounter_;
  rememberLineStart();
}

void SongLibrary::scanLine(ScannedLine& line) {
  checkLineStart();
  inLine_ = false;
  std::string_view whole;
  std::size_t lineEndBytes = 0;
  if (bufferedLine(whole, lineEndBytes)) {
    passBufferedLine(whole, lineEndBytes);
    line.scanInPlace(whole);
    return;
  }
  line.restart();
  std::string block;
  for (bool ended = false; !ended;) {
    block.clear();
    ended = readLinePart(&block, kLineBlockBytes);
    line.add(block);
  }
}

ScannedLine SongLibrary::ScanLine(std::initializer_list<std::string_view> markers, std::size_t keptBytes) {
  ScannedLine line(markers, keptBytes);
  scanLine(line);
  line.keepOwnCopy();
  return line;
}

bool SongLibrary::NextLineHolds(std::string_view marker) {
  checkLineStart();
  inLine_ = false;
  std::string_view whole;
  std::size_t lineEndBytes = 0;
  if (bufferedLine(whole, lineEndBytes)) {
    peeked_ = {bufferFills_, bufferPos_, whole.size(), lineEndBytes};
    return whole.find(marker) != std::string_view::npos;
  }
  const std::int64_t start = readOffset();
  const std::int32_t startLine = lineCounter_;
  ScannedLine line({marker}, 0);
  scanLine(line);
  seekTo(start);
  lineCounter_ = startLine;
  return line.holds(marker);
}

bool SongLibrary::RestOfLineHolds(std::string_view carried, std::string_view marker) {
  if (!inLine_) return false;
  const std::int64_t start = readOffset();
  const std::int32_t startLine = lineCounter_;
  ScannedLine rest({marker}, 0);
  rest.add(carried);
  std::string block;
  for (bool ended = false; !ended && !rest.holds(marker);) {
    block.clear();
    ended = readLinePart(&block, kLineBlockBytes);
    rest.add(block);
  }
  seekTo(start);
  lineCounter_ = startLine;
  return rest.holds(marker);
}

bool SongLibrary::ReadLinePiece(std::string& piece, std::size_t maxBytes) {
  if (!inLine_) {
    checkLineStart();
    // A line that fills the piece exactly is ended by the next call, as
    // reading it block by block has it.
    if (peeked_.fill == bufferFills_ && peeked_.at == bufferPos_ && peeked_.bytes < maxBytes) {
      const std::string_view whole(buffer_.data() + bufferPos_, peeked_.bytes);
      piece.append(whole);
      passBufferedLine(whole, peeked_.lineEndBytes);
      return true;
    }
  }
  inLine_ = !readLinePart(&piece, std::max<std::size_t>(maxBytes, 1));
  return !inLine_;
}

void SongLibrary::GotoLine(std::int32_t lineNumber) {
  if (!collection_) throw RunTimeError(err::kBadFileNameOrNumber, "GotoLine");
  // Kept from the player's design: line 0 and negative lines are never
  // reached by reading forward from line 1, so the read runs off the end of
  // the file and the error is 62 (input past end of file), not a bad
  // argument. Pinned by SongLibraryTest.GotoLineBeyondTheEndOrToLineZeroIsInputPastEnd.
  if (lineNumber < 1) throw RunTimeError(err::kInputPastEndOfFile, fileName_);
  // From the nearest known line start at or before the target, read forward.
  const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), lineNumber,
                                      [](std::int32_t line, const LineStart& start) { return line < start.line; });
  const LineStart& from = *std::prev(after);
  seekTo(from.offset);
  lineCounter_ = from.line;
  inLine_ = false;
  while (lineCounter_ != lineNumber) {
    checkLineStart();
    readLinePart(nullptr, std::string::npos);
  }
}

std::int32_t SongLibrary::songStartLine(std::int32_t song) const {
  return IsSongNumber(song) ? songStartLine_[static_cast<std::size_t>(song)] : 0;
}

std::int32_t SongLibrary::songLength(std::int32_t song) const {
  return IsSongNumber(song) ? songLength_[static_cast<std::size_t>(song)] : 0;
}

const std::string& SongLibrary::songTitle(std::int32_t song) const {
  static const std::string kNone;
  return IsSongNumber(song) ? songTitle_[static_cast<std::size_t>(song)] : kNone;
}

void SongLibrary::setSongTitle(std::int32_t song, std::string title) {
  if (IsSongNumber(song)) songTitle_[static_cast<std::size_t>(song)] = std::move(title);
}

}  // namespace melotar
