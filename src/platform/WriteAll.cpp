/*
 * These are thin wrappers over POSIX and Linux file calls, with two ways of dealing with failure.
 * The writes and the truncation retry when a signal interrupts them and throw on other errors,
 * while the size query and the two cache hints are noexcept and keep failures to themselves. No
 * function here keeps state between calls, and only ReleaseCachedPages opens and closes a
 * descriptor of its own.
 */
#include "platform/WriteAll.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/RunTimeError.h"

namespace melotar {

void writeAll(int fd, std::string_view bytes, const std::string& where) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      // EPIPE is seen here only when SIGPIPE is ignored, blocked or handled; by default the signal
      // ends the process first.
      if (errno == EBADF || errno == EPIPE) throw ClosedOutput(where);
      throwFromErrno(errno, where);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void writeAllAt(int fd, std::uint64_t offset, std::string_view bytes, const std::string& where) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EBADF) throw ClosedOutput(where);
      throwFromErrno(errno, where);
    }
    // Bytes and offset move together after a short write: 100 bytes at offset 1000 with 40 written
    // leave 60 to go at 1040.
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
}

// Seeking by 0 from the current position tests the descriptor without moving it.
bool IsSeekable(int fd) { return ::lseek(fd, 0, SEEK_CUR) >= 0; }

std::uint64_t FileSizeOf(int fd) noexcept {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

void StartWriteOut(int fd, std::uint64_t offset, std::uint64_t length) noexcept {
  // To sync_file_range a length of 0 means everything up to the end of the file, so an empty range
  // has to return early.
  if (length == 0) return;
  ::sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(length), SYNC_FILE_RANGE_WRITE);
}

void TruncateFile(int fd, std::uint64_t size, const std::string& where) {
  while (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) throwFromErrno(errno, where);
  }
}

void ReleaseCachedPages(const char* path) noexcept {
  // Not through a link (the rename replaces the link, not what it points
  // to), and without waiting on a FIFO.
  const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  // Here the length of 0 is intended: it covers the whole file from offset 0.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

}  // namespace melotar
