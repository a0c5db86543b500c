#include "music/SongLibrary.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <span>

#include "common/RunTimeError.h"
#include "platform/TextFile.h"

namespace melotar {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
// Song numbers past the tables gathered before they are made unique again.
constexpr std::size_t kPastTablesBatch = 1024;
// "; $TITLE " is cut off the collection title line whatever its first
// characters are.
constexpr std::size_t kTitleCut = tun::kTitleLine.size();
// "; $SONG TITLE " + n + " " is cut off a song-title line: 15 + length of n.
constexpr std::size_t kSongTitleCutBase = tun::kSongTitleLine.size() + 1;

}  // namespace

SongLibrary::~SongLibrary() { closeFile(); }

void SongLibrary::closeFile() { file_ = FileHandle(); }

void SongLibrary::OpenLibrary(const std::string& fileName) {
  closeFile();
  file_ = OpenRegularFileOrThrow(fileName);
  fileName_ = fileName;
  // The naming command appends through the path as it was when opened, even
  // if the current directory has changed since.
  std::error_code ignored;
  absolutePath_ = std::filesystem::absolute(fileName, ignored);
  if (absolutePath_.empty()) absolutePath_ = fileName;
  bufferPos_ = bufferEnd_ = 0;
  bufferOffset_ = 0;
  lineStarts_.assign(1, LineStart{});
  lineCounter_ = 1;
  inLine_ = false;
}

bool SongLibrary::fillBuffer() {
  if (bufferPos_ < bufferEnd_) return true;
  if (!file_.isOpen()) throw RunTimeError(err::kBadFileNameOrNumber, "ReadLine");
  bufferOffset_ += static_cast<std::int64_t>(bufferEnd_);
  bufferPos_ = bufferEnd_ = 0;
  // Reads name their offset, so a jump is no system call of its own.
  bufferEnd_ = file_.readAt(static_cast<std::uint64_t>(bufferOffset_), std::span<char>(buffer_.data(), buffer_.size()),
                            fileName_);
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
    const char* stop = std::find_if(begin, end, [](char c) { return c == kCR || c == kLF; });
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
    // CR LF is one line end; a CR alone or an LF alone is one too.
    if (terminator == kCR && fillBuffer() && buffer_[bufferPos_] == kLF) ++bufferPos_;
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

ScannedLine SongLibrary::ScanLine(std::initializer_list<std::string_view> markers, std::size_t keptBytes) {
  checkLineStart();
  inLine_ = false;
  ScannedLine line(markers, keptBytes);
  std::string block;
  for (bool ended = false; !ended;) {
    block.clear();
    ended = readLinePart(&block, kLineBlockBytes);
    line.add(block);
  }
  return line;
}

bool SongLibrary::NextLineHolds(std::string_view marker) {
  const std::int64_t start = readOffset();
  const std::int32_t startLine = lineCounter_;
  const bool holds = ScanLine({marker}, 0).holds(marker);
  seekTo(start);
  lineCounter_ = startLine;
  return holds;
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
  if (!inLine_) checkLineStart();
  inLine_ = !readLinePart(&piece, std::max<std::size_t>(maxBytes, 1));
  return !inLine_;
}

void SongLibrary::GotoLine(std::int32_t lineNumber) {
  if (!file_.isOpen()) throw RunTimeError(err::kBadFileNameOrNumber, "GotoLine");
  // Line 0 and negative lines are never reached by reading forward from line
  // 1: the read runs off the end of the file.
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

void SongLibrary::ReadHeaders() {
  // An empty file has no first line; reading one would be input past the
  // end, where a collection without songs deserves its own clear message.
  if (AtEnd()) return;
  firstLine_ = ScanLine({}).head();
  while (!AtEnd()) {
    const ScannedLine t = ScanLine({tun::kTitleMarker, tun::kGenDateMarker, tun::kGenTimeMarker, tun::kSongTitleMarker,
                                    tun::kSongTitleNumberMarker});
    if (t.holds(tun::kTitleMarker)) {
      collectionTitle_ = TildeToSpace(t.withoutFirst(kTitleCut));
      collectionTitleBytes_ = std::max<std::int64_t>(t.lengthBytes() - static_cast<std::int64_t>(kTitleCut), 0);
    } else if (t.holds(tun::kGenDateMarker)) {
      generationDate_ = TildeToSpace(t.wordAfter(tun::kGenDateMarker));
    } else if (t.holds(tun::kGenTimeMarker)) {
      generationTime_ = TildeToSpace(t.wordAfter(tun::kGenTimeMarker));
    } else if (t.holds(tun::kSongTitleMarker)) {
      std::string n = t.wordAfter(tun::kSongTitleNumberMarker);
      setSongTitle(NumericValue(n), TildeToSpace(t.withoutFirst(kSongTitleCutBase + n.size())));
    }
  }
}

void SongLibrary::IndexSongs() {
  GotoLine(1);
  songsPastTables_.clear();
  uniqueSongsPastTables_ = 0;
  while (!AtEnd()) {
    const ScannedLine t = ScanLine({tun::kSongsMarker, tun::kSongsWordMarker, tun::kSongMarker});
    if (t.holds(tun::kSongsMarker)) {
      if (t.wordAfter(tun::kSongsWordMarker) == tun::kEndWord) return;
    } else if (t.holds(tun::kSongMarker)) {
      std::string w = t.wordAfter(tun::kSongMarker);
      if (w == tun::kEndsWord || w == tun::kTitleWord) continue;
      std::int32_t song = NumericValue(w);
      if (song > kMaxSongs) noteSongPastTables(song);
      // Numbers outside the tables are not songs of this collection; a
      // second marker for a number would move a song that is already found.
      if (!IsSongNumber(song) || songStartLine_[static_cast<std::size_t>(song)] != 0) continue;
      songCount_ = std::max(songCount_, song);
      songStartLine_[static_cast<std::size_t>(song)] = lineCounter_;
    }
  }
}

void SongLibrary::noteSongPastTables(std::int32_t song) {
  songsPastTables_.push_back(song);
  if (songsPastTables_.size() >= 2 * uniqueSongsPastTables_ + kPastTablesBatch) makeSongsPastTablesUnique();
}

void SongLibrary::makeSongsPastTablesUnique() {
  std::sort(songsPastTables_.begin(), songsPastTables_.end());
  songsPastTables_.erase(std::unique(songsPastTables_.begin(), songsPastTables_.end()), songsPastTables_.end());
  uniqueSongsPastTables_ = songsPastTables_.size();
}

std::int64_t SongLibrary::CountSongsHeld() {
  makeSongsPastTablesUnique();
  const auto inTables =
      std::count_if(songStartLine_.begin() + 1, songStartLine_.end(), [](std::int32_t start) { return start > 0; });
  return static_cast<std::int64_t>(inTables) + static_cast<std::int64_t>(songsPastTables_.size());
}

std::int32_t SongLibrary::CountSongLines() {
  std::int32_t count = 0;
  while (!AtEnd()) {
    if (ScanLine({tun::kSongEndsMarker}, 0).holds(tun::kSongEndsMarker)) break;
    ++count;
  }
  return count;
}

void SongLibrary::IndexAndMeasureSongs() {
  setSongCount(0);
  IndexSongs();
  for (std::int32_t song = 1; song <= songCount_; ++song) {
    const std::int32_t start = songStartLine(song);
    std::int32_t length = 0;  // a number without a start marker is an empty song
    if (start > 0) {
      GotoLine(start);
      length = CountSongLines();
    }
    songLength_[static_cast<std::size_t>(song)] = length;
  }
}

void SongLibrary::AppendSongTitle(std::int32_t songNumber, std::string_view name) {
  if (!file_.isOpen()) throw RunTimeError(err::kBadFileNameOrNumber, "AppendSongTitle");
  std::int32_t rememberedLine = lineCounter_;
  // A line being read in pieces goes on from where it was.
  const bool wasInLine = inLine_;
  const std::int64_t rememberedOffset = readOffset();

  // Without blocking: a FIFO put in the file's place must not hold the
  // player up; it, and any other file now under the name, is not the file
  // being played.
  OpenedRegularFile out = OpenRegularFile(absolutePath_.string(), FileAccess::Append);
  if (out.notRegular || (!out.handle.isOpen() && out.errnoValue == ENXIO)) throw NotTheFilePlaying();
  if (!out.handle.isOpen()) throwFromErrno(out.errnoValue, fileName_);
  if (out.status.identity != file_.status(fileName_).identity) throw NotTheFilePlaying();
  const std::uint64_t oldSize = out.status.sizeBytes;

  // A file whose last line has no line end would otherwise have the title
  // glued to that line.
  std::string record;
  bool addsLineEnd = false;
  if (oldSize > 0) {
    char last = 0;
    addsLineEnd = file_.readAt(oldSize - 1, std::span<char>(&last, 1), fileName_) == 1 && last != kCR && last != kLF;
    if (addsLineEnd) record += tun::kLineEnd;
  }
  record += tun::SongTitleLine(songNumber, name);

  try {
    out.handle.writeAll(record, fileName_);
    out.handle.close(fileName_);
  } catch (const RunTimeError&) {
    // Take back a partial line so the file stays as it was.
    std::error_code ignored;
    std::filesystem::resize_file(absolutePath_, oldSize, ignored);
    throw;
  }

  // With a line end added before the title, the old end of the file no longer
  // starts a line; it is found again by reading.
  while (addsLineEnd && lineStarts_.size() > 1 && lineStarts_.back().offset >= static_cast<std::int64_t>(oldSize))
    lineStarts_.pop_back();
  // The cached bytes end at the old end of the file; read the rest afresh.
  bufferOffset_ += static_cast<std::int64_t>(bufferPos_);
  bufferPos_ = bufferEnd_ = 0;
  if (wasInLine) {
    seekTo(rememberedOffset);
  } else {
    GotoLine(rememberedLine);
  }
  setSongTitle(songNumber, std::string(name));
}

std::string SongLibrary::WordAfter(std::string_view line, std::string_view marker) {
  std::size_t found = line.find(marker);
  if (found == std::string_view::npos) return {};
  std::string_view rest = line.substr(found + marker.size());
  std::size_t first = rest.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  rest.remove_prefix(first);
  std::size_t blank = rest.find(' ');
  return std::string(rest.substr(0, blank));
}

std::string SongLibrary::TildeToSpace(std::string_view text) {
  std::string result(text);
  std::replace(result.begin(), result.end(), '~', ' ');
  return result;
}

std::int32_t SongLibrary::NumericValue(std::string_view text) {
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = std::min<std::int64_t>(value * 10 + (c - '0'), std::numeric_limits<std::int32_t>::max());
  }
  return static_cast<std::int32_t>(value);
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
