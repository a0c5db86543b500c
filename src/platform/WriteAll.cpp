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
      if (errno == EBADF || errno == EPIPE) throw ClosedOutput(where);
      throwFromErrno(errno, where);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace melotar
