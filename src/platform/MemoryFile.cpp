/*
 * Copies the bytes into an anonymous file and names it by its descriptor, so the path works only
 * inside this process.
 */
#include "platform/MemoryFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "common/RunTimeError.h"
#include "platform/WriteAll.h"

namespace melotar {

MemoryFile::MemoryFile(std::string_view bytes) {
  fd_ = ::memfd_create("melotar-collection", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd_ < 0) throwFromErrno(errno, "a collection in memory");
  // The destructor does not run when the constructor throws, so the descriptor is closed here.
  try {
    writeAll(fd_, bytes, "a collection in memory");
  } catch (...) {
    ::close(fd_);
    throw;
  }
  ::fcntl(fd_, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL);
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace melotar
