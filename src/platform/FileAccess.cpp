/*
 * Thin wrappers around the POSIX file calls. A FileHandle owns one descriptor, which moves between
 * handles through release() and is closed by whichever handle holds it last. Its methods that take
 * `where` turn errno into an exception, while the functions that take a path, and the noexcept
 * setters, report failure in their result or in errno. What stat, lstat or fstat fills in passes
 * through statusOf, so a look by name and a look at an open file can be compared field by field.
 */
#include "platform/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "common/RunTimeError.h"
#include "platform/WriteAll.h"

namespace melotar {
namespace {

// Block and character devices, and any type not tested above the last line, come out as Device.
// Missing is never returned here; it is the kind a FileStatus has before anything was found.
FileKind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISLNK(mode)) return FileKind::SymbolicLink;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  return FileKind::Device;
}

FileStatus statusOf(const struct stat& info) {
  FileStatus status;
  status.kind = kindOf(info.st_mode);
  status.sizeBytes = static_cast<std::uint64_t>(info.st_size);
  status.identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  status.ownedByThisUser = info.st_uid == ::geteuid();
  status.anyWriteBit = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  // The mask drops the file type and the setuid, setgid and sticky bits: mode 04755 gives 0755.
  status.permissions = static_cast<unsigned>(info.st_mode & 0777);
  status.group = static_cast<std::uint32_t>(info.st_gid);
  return status;
}

// No mode holds O_TRUNC, so opening never empties a file. Append has no O_CREAT and therefore
// needs a file that exists. The return after the switch serves only values outside the enum.
int openFlags(FileAccess access) {
  switch (access) {
    case FileAccess::Read: return O_RDONLY;
    case FileAccess::Append: return O_WRONLY | O_APPEND;
    case FileAccess::WriteCreating: return O_WRONLY | O_CREAT;
  }
  return O_RDONLY;
}

}  // namespace

FileHandle::~FileHandle() {
  // A failure of this close goes unreported, since a destructor has nobody to tell; a writer that
  // must know calls close(where) first.
  if (fd_ >= 0) ::close(fd_);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Without this test a move onto itself would close the descriptor it is about to keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

std::size_t FileHandle::read(std::span<char> into, const std::string& where) {
  for (;;) {
    const ssize_t got = ::read(fd_, into.data(), into.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throwFromErrno(errno, where);
  }
}

// pread leaves the file position alone, so calls here do not disturb a sequence of read() calls on
// the same handle.
std::size_t FileHandle::readAt(std::uint64_t offset, std::span<char> into, const std::string& where) {
  for (;;) {
    const ssize_t got = ::pread(fd_, into.data(), into.size(), static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throwFromErrno(errno, where);
  }
}

void FileHandle::writeAll(std::string_view bytes, const std::string& where) { melotar::writeAll(fd_, bytes, where); }

// A size beyond the present end extends the file with zero bytes. The file position stays where it
// was.
void FileHandle::truncate(std::uint64_t sizeBytes, const std::string& where) {
  if (::ftruncate(fd_, static_cast<off_t>(sizeBytes)) != 0) throwFromErrno(errno, where);
}

FileStatus FileHandle::status(const std::string& where) const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) throwFromErrno(errno, where);
  return statusOf(info);
}

// Unlike the mode given to open, these bits are not reduced by the umask.
bool FileHandle::setPermissions(unsigned permissions) noexcept {
  return ::fchmod(fd_, static_cast<mode_t>(permissions)) == 0;
}

bool FileHandle::setGroup(std::uint32_t group) noexcept {
  // An owner of -1 tells fchown to leave the owner unchanged.
  return ::fchown(fd_, static_cast<uid_t>(-1), static_cast<gid_t>(group)) == 0;
}

void FileHandle::adviseSequentialReading() {
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

void FileHandle::close(const std::string& where) {
  // The handle gives the descriptor up before closing it, so that when the exception is thrown the
  // destructor does not close the same number again. On a handle that is not open nothing happens.
  const int fd = release();
  if (fd >= 0 && ::close(fd) != 0) throwFromErrno(errno, where);
}

int FileHandle::release() noexcept {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

OpenedRegularFile OpenRegularFile(const std::string& path, FileAccess access, LastLink links) {
  OpenedRegularFile opened;
  int flags = openFlags(access) | O_NONBLOCK | O_CLOEXEC;
  if (links == LastLink::Refuse) flags |= O_NOFOLLOW;
  FileHandle handle(::open(path.c_str(), flags, 0666));
  if (!handle.isOpen()) {
    opened.errnoValue = errno;
    return opened;
  }
  struct stat info {};
  if (::fstat(handle.descriptor(), &info) != 0) {
    opened.errnoValue = errno;
    return opened;
  }
  // Filled in before the type is judged, so a caller that gets notRegular can still see from
  // status.kind what the name held. The local handle closes the descriptor on that return.
  opened.status = statusOf(info);
  if (!S_ISREG(info.st_mode)) {
    opened.notRegular = true;
    return opened;
  }
  // A regular file never blocks; the flag is dropped all the same so the
  // descriptor behaves as a plain one.
  ::fcntl(handle.descriptor(), F_SETFL, ::fcntl(handle.descriptor(), F_GETFL) & ~O_NONBLOCK);
  opened.handle = std::move(handle);
  return opened;
}

FileLook LookAtFile(const std::string& path, LastLink links) {
  FileLook look;
  struct stat info {};
  const int result = links == LastLink::Refuse ? ::lstat(path.c_str(), &info) : ::stat(path.c_str(), &info);
  if (result != 0) {
    // A missing name is an answer and not a failure: errnoValue stays 0 and the kind stays
    // Missing.
    if (errno != ENOENT) look.errnoValue = errno;
    return look;
  }
  look.status = statusOf(info);
  return look;
}

bool MayRead(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

bool MayWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

FileHandle CreateNewFile(const std::string& path, unsigned permissions) {
  // O_EXCL makes the test for an existing name and the creation one step; a symbolic link under
  // the name counts as existing, even one that leads nowhere. The umask still reduces the
  // permissions.
  return FileHandle(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(permissions)));
}

FileHandle CreateUniqueFile(std::string& pattern) { return FileHandle(::mkostemp(pattern.data(), O_CLOEXEC)); }

bool RemoveFile(const char* path) noexcept { return ::unlink(path) == 0; }

bool RenameWithoutReplacing(const char* from, const char* to) noexcept {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  // Only these two errors mean that this kind of rename is not supported, so only they go on to
  // the link. Others, such as EEXIST, are final.
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // link fails when the new name exists, which keeps the promise not to replace. Until the unlink
  // below, the file has both names.
  if (::link(from, to) != 0) return false;
  ::unlink(from);
  return true;
}

bool RenameOver(const char* from, const char* to) noexcept { return ::rename(from, to) == 0; }

unsigned ProcessUmask() {
  // Reading the mask means setting it: read once, so that workers that each
  // set it to 0 for a moment never give each other files anyone may write.
  static const mode_t mask = [] {
    // The initialiser of a function-local static runs once even when several threads arrive
    // together. A later change of the umask is not seen by callers.
    const mode_t found = ::umask(0);
    ::umask(found);
    return found;
  }();
  return static_cast<unsigned>(mask);
}

}  // namespace melotar
