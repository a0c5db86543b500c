/*
 * Keeps calling write or pwrite, dropping the accepted bytes from the front of the view, until
 * none remain; an empty buffer makes no call.
 */
#include "platform/WriteAll.h"

#include <unistd.h>

#include <cerrno>

#include "common/RunTimeError.h"

namespace melotar {

void writeAll(int fd, std::string_view bytes, const std::string& where) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      // EPIPE gets here only if SIGPIPE is ignored, blocked or handled; by default that signal
      // ends the process.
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
    bytes.remove_prefix(static_cast<std::size_t>(written));
    // With 10 bytes for offset 100 and 4 taken, the other 6 go to 104.
    offset += static_cast<std::uint64_t>(written);
  }
}

bool IsSeekable(int fd) { return ::lseek(fd, 0, SEEK_CUR) >= 0; }

}  // namespace melotar
