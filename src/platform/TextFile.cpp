#include "platform/TextFile.h"

#include <algorithm>
#include <span>

#include "common/LineEnds.h"
#include "common/RunTimeError.h"

namespace melotar {

FileHandle OpenRegularFileOrThrow(const std::string& path) {
  OpenedRegularFile opened = OpenRegularFile(path, FileAccess::Read);
  if (opened.notRegular) throw RunTimeError(err::kPathFileAccessError, path);
  if (!opened.handle.isOpen()) throwFromErrno(opened.errnoValue, path);
  return std::move(opened.handle);
}

TextLineReader::TextLineReader(const std::string& path) : path_(path), file_(OpenRegularFileOrThrow(path)) {}

bool TextLineReader::fill() {
  if (pos_ < end_) return true;
  pos_ = end_ = 0;
  end_ = file_.read(std::span<char>(buffer_.data(), buffer_.size()), path_);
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
    const char* end = buffer_.data() + end_;
    const char* stop = FindLineEnd(begin, end);
    const auto length = static_cast<std::size_t>(stop - begin);
    if (length > maxBytes - taken) {
      const std::size_t room = maxBytes - taken;
      piece.append(begin, room);
      pos_ += room;
      return false;
    }
    piece.append(begin, stop);
    taken += length;
    pos_ += length;
    if (stop == end) continue;
    ++pos_;
    if (fill() && ContinuesLineEnd(*stop, buffer_[pos_])) ++pos_;
    return true;
  }
  return true;
}

}  // namespace melotar
