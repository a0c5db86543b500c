#include "common/TextLineReader.h"

#include <algorithm>
#include <span>

#include "common/LineEnds.h"

namespace melotar {

TextLineReader::TextLineReader(ByteSource& source, std::size_t bufferBytes)
    : source_(source), buffer_(std::max<std::size_t>(bufferBytes, 1)) {}

bool TextLineReader::fill() {
  if (pos_ < end_) return true;
  pos_ = end_ = 0;
  end_ = source_.read(std::span<char>(buffer_.data(), buffer_.size()));
  return end_ > 0;
}

bool TextLineReader::next(std::string& line) {
  line.clear();
  if (!fill()) return false;
  while (!nextPiece(line, line.max_size())) {
  }
  return true;
}

bool TextLineReader::atEnd() { return !fill(); }

bool TextLineReader::nextPiece(std::string& piece, std::size_t maxBytes) {
  std::size_t taken = 0;
  while (fill()) {
    const char* begin = buffer_.data() + pos_;
    const std::size_t buffered = end_ - pos_;
    const std::size_t room = maxBytes - taken;
    // A piece looks no further than one byte past its room: far enough to
    // tell whether the line ends right where the piece is full.
    const std::size_t looked = room < buffered ? room + 1 : buffered;
    const char* end = begin + looked;
    const char* stop = FindLineEnd(begin, end);
    const auto length = static_cast<std::size_t>(stop - begin);
    if (length > room) {
      piece.append(begin, room);
      pos_ += room;
      return false;
    }
    piece.append(begin, stop);
    taken += length;
    pos_ += length;
    if (stop == end) continue;
    // Taken before the buffer may be refilled over it.
    const char ending = *stop;
    ++pos_;
    if (fill() && ContinuesLineEnd(ending, buffer_[pos_])) ++pos_;
    return true;
  }
  return true;
}

}  // namespace melotar
