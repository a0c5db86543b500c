/*
 * Copies the music lines of a world to a TUN file in one forward pass, without the "#play" and the
 * character after it. A block reader finds the line ends; the extraction judges each line and
 * groups the kept ones into songs by their distance in lines. A line that ends within the current
 * block is judged and written in place. One that crosses a block end is gathered up to the length
 * that decides, and its remainder is then written or skipped as it is read.
 */
#include "music/Extractor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/AsciiText.h"
#include "common/RunTimeError.h"
#include "common/TunMarkers.h"

namespace melotar {

namespace {

// Each of the two ends a line by itself, so a CR LF pair leaves an empty virtual line in between,
// which counts towards the distance between songs.
constexpr char kCr = '\r';
constexpr char kLf = '\n';
// "#play" and the character after it stand before the music.
constexpr std::size_t kMusicOffset = kPlayCommand.size() + 1;
// The prefix must hold at least the "#play" test and the music offset.
constexpr std::size_t kSmallestPrefixCap = kMusicOffset + 2;

// Reads the world in blocks and finds terminators with memchr. The next CR
// and the next LF are remembered separately, so a block with many short lines
// is still scanned once.
class BlockReader {
 public:
  BlockReader(ByteSource& source, std::size_t blockBytes)
      : source_(source), buffer_(std::max<std::size_t>(blockBytes, 1)) {}

  // True when no byte is left; refills the block when it is used up.
  bool atEnd() {
    // A refill overwrites the block, so pointers taken from pos(), end() or nextTerminator()
    // before this call must not be used after it.
    if (pos_ == end_) refill();
    return pos_ == end_;
  }

  const char* pos() const { return pos_; }
  const char* end() const { return end_; }
  std::uint64_t consumed() const { return blockOffset_ + static_cast<std::uint64_t>(pos_ - buffer_.data()); }

  // The first CR or LF at or after pos() in this block, or end().
  const char* nextTerminator() {
    // A remembered terminator is looked for again only once the position has passed it. A search
    // that finds nothing stores end_, so it is not repeated within the block.
    if (nextCr_ < pos_) nextCr_ = find(kCr);
    if (nextLf_ < pos_) nextLf_ = find(kLf);
    return std::min(nextCr_, nextLf_);
  }

  void advance(std::size_t bytes) { pos_ += bytes; }

 private:
  const char* find(char byte) const {
    const void* hit = std::memchr(pos_, byte, static_cast<std::size_t>(end_ - pos_));
    return hit ? static_cast<const char*>(hit) : end_;
  }

  void refill() {
    // Must come first: consumed() is worked out from pos_, which the lines below move to the new
    // block.
    blockOffset_ = consumed();
    const std::size_t got = source_.read(std::span<char>(buffer_.data(), buffer_.size()));
    pos_ = buffer_.data();
    end_ = pos_ + got;
    nextCr_ = nextLf_ = nullptr;
  }

  ByteSource& source_;
  std::vector<char> buffer_;
  const char* pos_ = buffer_.data();
  const char* end_ = buffer_.data();
  const char* nextCr_ = nullptr;
  const char* nextLf_ = nullptr;
  std::uint64_t blockOffset_ = 0;
};

bool beginsWithPlay(const char* line, std::size_t length, bool anyCase) {
  if (length < kPlayCommand.size()) return false;
  if (!anyCase) return std::memcmp(line, kPlayCommand.data(), kPlayCommand.size()) == 0;
  for (std::size_t i = 0; i < kPlayCommand.size(); ++i) {
    if (asciiLower(line[i]) != kPlayCommand[i]) return false;
  }
  return true;
}

void writeLine(TextSink& tun, std::string_view text) {
  tun.write(text);
  tun.write(tun::kLineEnd);
}

class Extraction {
 public:
  // With the default minimum of 6 a line needs 12 characters: "#play", the one after it and 6 of
  // music. The sum is made in 64 bits, so a large minimum cannot overflow. The decision length
  // stays at 6 or more even for a negative minimum.
  Extraction(ByteSource& world, TextSink& tun, const ExtractionSettings& settings, ExtractionObserver* observer,
             const ExtractorLimits& limits)
      : world_(world),
        tun_(tun),
        settings_(settings),
        observer_(observer),
        reader_(world, limits.blockBytes),
        prefixCapBytes_(std::max(limits.prefixCapBytes, kSmallestPrefixCap)),
        minimumLength_(static_cast<std::int64_t>(settings.minimumLineLength) + 6),
        decisionLength_(std::max<std::int64_t>(minimumLength_, kMusicOffset)) {}

  ExtractionResult run() {
    writeHeader();
    while (!reader_.atEnd()) {
      if (observer_) observer_->lineStarted({virtualLine_, reader_.consumed(), result_.songsFound});
      readVirtualLine();
      ++virtualLine_;
    }
    for (const std::string_view line : tun::kClosingLines) writeLine(tun_, line);
    // The counter starts at 1 and by now stands one past the last line read.
    result_.virtualLines = virtualLine_ - 1;
    result_.bytesRead = reader_.consumed();
    return result_;
  }

 private:
  void writeHeader() {
    for (const std::string& line : tun::HeaderLines(settings_.title, settings_.dateText, settings_.timeText))
      writeLine(tun_, line);
  }

  bool isMusic(const char* prefix, std::size_t prefixLength, std::uint64_t lineLength) const {
    return beginsWithPlay(prefix, prefixLength, settings_.playInAnyCase) &&
           static_cast<std::int64_t>(lineLength) >= minimumLength_;
  }

  void readVirtualLine() {
    const char* terminator = reader_.nextTerminator();
    if (terminator != reader_.end()) {
      // The whole line lies in this block: the common case.
      const char* line = reader_.pos();
      const auto length = static_cast<std::size_t>(terminator - line);
      if (isMusic(line, length, length)) {
        startKeptLine();
        // With a minimum of 0 or less, a line with nothing after the music offset can be kept. It
        // is written as an empty line, and the test keeps the subtraction from wrapping.
        if (length > kMusicOffset) tun_.write(std::string_view(line + kMusicOffset, length - kMusicOffset));
        finishKeptLine();
      }
      reader_.advance(length + 1);
      return;
    }
    readLineAcrossBlocks();
  }

  // Collects the first bytes of a line (up to the decision length) across
  // block ends, then writes or skips the rest as it streams past.
  void readLineAcrossBlocks() {
    const std::uint64_t lineStart = reader_.consumed();
    prefix_.clear();
    std::uint64_t lineLength = 0;
    bool ended = false;
    while (static_cast<std::int64_t>(lineLength) < decisionLength_ && !reader_.atEnd()) {
      const char* terminator = reader_.nextTerminator();
      const auto available = static_cast<std::uint64_t>(terminator - reader_.pos());
      const std::uint64_t take = std::min<std::uint64_t>(available, decisionLength_ - lineLength);
      const std::size_t keep = std::min<std::size_t>(take, prefixCapBytes_ - prefix_.size());
      prefix_.append(reader_.pos(), keep);
      lineLength += take;
      reader_.advance(take);
      // The line is over only if the bytes taken reach a real terminator. At end() just the block
      // has run out, and the loop goes on with the next one.
      if (take == available && terminator != reader_.end()) {
        reader_.advance(1);
        ended = true;
        break;
      }
    }
    if (!isMusic(prefix_.data(), prefix_.size(), lineLength)) {
      if (!ended) streamRestOfLine(false);
      return;
    }
    startKeptLine();
    if (prefix_.size() > kMusicOffset) tun_.write(std::string_view(prefix_).substr(kMusicOffset));
    // The first byte judged but not held. With a cap of 65536 and a decision length of 100000, a
    // long line has 65536 bytes in the prefix, and the other 34464 are read again from lineStart +
    // 65536.
    const std::uint64_t heldFrom = std::max<std::uint64_t>(prefix_.size(), kMusicOffset);
    if (lineLength > heldFrom) copyAgain(lineStart + heldFrom, lineLength - heldFrom);
    if (!ended) streamRestOfLine(true);
    finishKeptLine();
  }

  // Bytes that were judged but not held: read them again from the world.
  void copyAgain(std::uint64_t offset, std::uint64_t bytes) {
    std::vector<char> chunk(std::min<std::uint64_t>(bytes, 64 * 1024));
    while (bytes > 0) {
      const std::size_t want = std::min<std::uint64_t>(bytes, chunk.size());
      const std::size_t got = world_.readAt(offset, std::span<char>(chunk.data(), want));
      if (got == 0) throw RunTimeError(err::kInputPastEndOfFile, "world file");
      tun_.write(std::string_view(chunk.data(), got));
      offset += got;
      bytes -= got;
    }
  }

  void streamRestOfLine(bool write) {
    while (!reader_.atEnd()) {
      const char* terminator = reader_.nextTerminator();
      const auto length = static_cast<std::size_t>(terminator - reader_.pos());
      if (write && length > 0) tun_.write(std::string_view(reader_.pos(), length));
      reader_.advance(length);
      if (terminator != reader_.end()) {
        reader_.advance(1);
        return;
      }
    }
  }

  void startKeptLine() {
    const bool newSong = result_.songsFound == 0 || virtualLine_ - settings_.songLineProximity > lastKeptLine_;
    if (!newSong) return;
    if (result_.songsFound != 0) writeLine(tun_, tun::kSongEndsLine);
    ++result_.songsFound;
    writeLine(tun_, tun::SongStartLine(result_.songsFound));
  }

  void finishKeptLine() {
    tun_.write(tun::kLineEnd);
    lastKeptLine_ = virtualLine_;
    ++result_.musicLines;
  }

  ByteSource& world_;
  TextSink& tun_;
  const ExtractionSettings& settings_;
  ExtractionObserver* observer_;
  BlockReader reader_;
  const std::size_t prefixCapBytes_;
  const std::int64_t minimumLength_;
  // Declared after minimumLength_ because its initializer reads that member.
  const std::int64_t decisionLength_;
  std::string prefix_;
  std::int64_t virtualLine_ = 1;
  std::int64_t lastKeptLine_ = 0;
  ExtractionResult result_;
};

}  // namespace

ExtractionResult ExtractMusic(ByteSource& world, TextSink& tun, const ExtractionSettings& settings,
                              ExtractionObserver* observer, const ExtractorLimits& limits) {
  return Extraction(world, tun, settings, observer, limits).run();
}

}  // namespace melotar
