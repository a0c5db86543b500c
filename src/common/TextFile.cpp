#include "common/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/RunTimeError.h"

namespace melotar {

RegularFileOpen OpenRegularFileForReading(const std::string& path) {
  RegularFileOpen result;
  // Without O_NONBLOCK, opening a FIFO waits for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.errnoValue = errno;
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result.errnoValue = errno;
    result.notRegular = true;
    ::close(fd);
    return result;
  }
  // Reads of a regular file never block; the flag is dropped all the same so
  // the descriptor behaves as a plain one.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  result.fd = fd;
  return result;
}

int OpenRegularFileOrThrow(const std::string& path) {
  const RegularFileOpen opened = OpenRegularFileForReading(path);
  if (opened.notRegular) throw RunTimeError(err::kPathFileAccessError, path);
  if (opened.fd < 0) throwFromErrno(opened.errnoValue, path);
  return opened.fd;
}

TextLineReader::TextLineReader(const std::string& path) : path_(path), fd_(OpenRegularFileOrThrow(path)) {}

TextLineReader::~TextLineReader() { ::close(fd_); }

bool TextLineReader::fill() {
  if (pos_ < end_) return true;
  pos_ = end_ = 0;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throwFromErrno(errno, path_);
    end_ = static_cast<std::size_t>(got);
    return got > 0;
  }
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
    const char* stop = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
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
    // CR LF is one line end; a CR alone or an LF alone is one too.
    if (*stop == '\r' && fill() && buffer_[pos_] == '\n') ++pos_;
    return true;
  }
  return true;
}

}  // namespace melotar
