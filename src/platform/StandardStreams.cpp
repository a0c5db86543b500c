/*
 * Thin wrappers over POSIX calls on the standard descriptors. Reads and writes here bypass the
 * buffers of iostreams and stdio, so text still held there comes out later than bytes written
 * here.
 */
#include "platform/StandardStreams.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "common/RunTimeError.h"

namespace melotar {

int DescriptorOf(StandardStream stream) {
  switch (stream) {
    case StandardStream::Input: return STDIN_FILENO;
    case StandardStream::Output: return STDOUT_FILENO;
    case StandardStream::Error: return STDERR_FILENO;
  }
  // Reached only by a value outside the enumerators.
  return STDERR_FILENO;
}

bool IsTerminal(StandardStream stream) { return ::isatty(DescriptorOf(stream)) == 1; }

int TerminalColumns(StandardStream stream) {
  struct winsize size {};
  if (::ioctl(DescriptorOf(stream), TIOCGWINSZ, &size) == 0) return size.ws_col;
  return 0;
}

std::size_t ReadStandardInput(std::span<char> into) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, into.data(), into.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    // EINTR means a signal came before any byte was read, so the read is repeated.
    if (errno != EINTR) throwFromErrno(errno, "standard input");
  }
}

void WriteToStandardOutputNow(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    // Zero also ends the loop, which would otherwise spin without progress.
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace melotar
