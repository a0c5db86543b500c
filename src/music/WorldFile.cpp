/*
 * Holds one descriptor from construction to destruction, takes the size and identity from it, and
 * serves reads in sequence or at an offset.
 */
#include "music/WorldFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/RunTimeError.h"

namespace melotar {

bool WorldFileExists(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a non-empty regular file counts.
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return false;
  return S_ISREG(info.st_mode) && info.st_size > 0;
}

WorldFile::WorldFile(const std::string& path) : path_(path) {
  if (path.empty()) throw RunTimeError(err::kBadFileName, path);
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throwFromErrno(errno, path);
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    // close may overwrite errno, and the destructor does not run when a constructor throws.
    const int error = errno;
    ::close(fd_);
    throwFromErrno(error, path);
  }
  // A read-only open succeeds on a directory, so it is turned away here.
  if (S_ISDIR(info.st_mode)) {
    ::close(fd_);
    throw RunTimeError(err::kPathFileAccessError, path);
  }
  sizeBytes_ = static_cast<std::uint64_t>(info.st_size);
  device_ = info.st_dev;
  inode_ = info.st_ino;
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

WorldFile::~WorldFile() {
  if (fd_ >= 0) ::close(fd_);
}

// May return fewer bytes than asked; 0 for a non-empty span means the end.
std::size_t WorldFile::read(std::span<char> into) {
  for (;;) {
    const ssize_t got = ::read(fd_, into.data(), into.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throwFromErrno(errno, path_);
  }
}

// pread leaves the position that read advances untouched, so the two can be mixed.
std::size_t WorldFile::readAt(std::uint64_t offset, std::span<char> into) {
  for (;;) {
    const ssize_t got = ::pread(fd_, into.data(), into.size(), static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throwFromErrno(errno, path_);
  }
}

}  // namespace melotar
