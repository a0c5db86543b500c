#include "tunemine/RipperFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/RunTimeError.h"
#include "platform/WriteAll.h"

namespace melotar {

namespace {

constexpr std::size_t kTunBufferBytes = 64 * 1024;

bool sameFile(const struct stat& info, const WorldFile& world) {
  return info.st_dev == world.device() && info.st_ino == world.inode();
}

// A FIFO would block the writer for ever, a device is no TUN file.
bool isFifoOrDevice(const struct stat& info) {
  return S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISSOCK(info.st_mode);
}

// A file that cannot be created because a directory on its path is missing
// is "path not found" rather than "file not found".
[[noreturn]] void throwCreateError(int errnoValue, const std::string& path) {
  if (errnoValue == ENOENT) throw RunTimeError(err::kPathNotFound, path);
  throwFromErrno(errnoValue, path);
}

}  // namespace

TunFile::TunFile(const std::string& path, const WorldFile& world) : buffer_(kTunBufferBytes) {
  if (path.empty()) throw RunTimeError(err::kBadFileName, path);
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (sameFile(info, world)) throw RunTimeError(err::kFileAlreadyOpen, path);
    if (isFifoOrDevice(info)) throw RunTimeError(err::kBadFileNameOrNumber, path);
  }
  // Opened without truncating, so that a name that turns into the world
  // between the look and the open is still caught before any byte changes;
  // and without blocking, so that one that turns into a FIFO is refused.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd_ < 0 && errno == ENXIO) throw RunTimeError(err::kBadFileNameOrNumber, path);  // a FIFO without reader
  if (fd_ < 0) throwCreateError(errno, path);
  if (::fstat(fd_, &info) != 0) {
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    throwFromErrno(error, path);
  }
  if (sameFile(info, world) || isFifoOrDevice(info)) {
    ::close(fd_);
    fd_ = -1;
    throw RunTimeError(sameFile(info, world) ? err::kFileAlreadyOpen : err::kBadFileNameOrNumber, path);
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  if (S_ISREG(info.st_mode) && ::ftruncate(fd_, 0) != 0) {
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    throwFromErrno(error, path);
  }
}

TunFile::~TunFile() {
  if (fd_ < 0) return;
  // Reached on an error: keep what was written so far, as far as possible.
  try {
    flushBuffer();
  } catch (const RunTimeError&) {
  }
  ::close(fd_);
}

void TunFile::write(std::string_view text) {
  if (text.size() > buffer_.size() - used_) {
    flushBuffer();
    if (text.size() >= buffer_.size()) {
      writeAll(fd_, text, "output file");
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, text.data(), text.size());
  used_ += text.size();
}

void TunFile::flushBuffer() {
  const std::size_t bytes = used_;
  used_ = 0;
  writeAll(fd_, std::string_view(buffer_.data(), bytes), "output file");
}

void TunFile::close() {
  flushBuffer();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throwFromErrno(errno, "output file");
}

}  // namespace melotar
