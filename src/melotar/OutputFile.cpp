#include "melotar/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/RunTimeError.h"
#include "melotar/ErrorText.h"
#include "melotar/TemporaryFiles.h"
#include "platform/WriteAll.h"

namespace melotar::cli {
namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

// Renames without replacing: the kernel checks and renames in one step, so a
// file created meanwhile under the target name is never lost. Filesystems
// without that rename get a hard link (which also refuses an existing name).
int renameNoReplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  if (::link(from, to) != 0) return -1;
  ::unlink(from);
  return 0;
}

constexpr std::size_t kMostNameBytes = 255;

// The file mode creation mask, read once: reading it means setting it, and
// workers that each set it to 0 for a moment would give each other files
// that anyone may write.
mode_t ProcessUmask() {
  static const mode_t mask = [] {
    const mode_t found = ::umask(0);
    ::umask(found);
    return found;
  }();
  return mask;
}
constexpr std::string_view kTemporarySuffix = ".part-XXXXXX";

}  // namespace

void CheckOutputTarget(const std::filesystem::path& target, bool force) {
  const std::string name = target.string();
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) {
    if (errno == ENOENT) return;
    throwFromErrno(errno, name);
  }
  // Through a symbolic link, judge the file it names; a dangling one is
  // replaced like a file.
  if (S_ISLNK(info.st_mode) && ::stat(target.c_str(), &info) != 0) {
    if (errno != ENOENT) throwFromErrno(errno, name);
    if (!force) throw RunTimeError(err::kFileAlreadyExists, name);
    return;
  }
  if (S_ISDIR(info.st_mode)) throw Refusal(name + ": is a directory");
  if (!S_ISREG(info.st_mode)) throw Refusal(name + ": is not a regular file");
  if (!force) throw RunTimeError(err::kFileAlreadyExists, name);
  const bool anyWriteBit = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  if (!anyWriteBit || ::access(target.c_str(), W_OK) != 0) throw RunTimeError(err::kPermissionDenied, name);
}

void RefuseOwnInput(const std::filesystem::path& input, const std::filesystem::path& target) {
  if (target == "-") return;
  std::error_code error;
  if (std::filesystem::equivalent(input, target, error) && !error)
    throw RunTimeError(err::kFileAlreadyOpen, target.string());
}

std::string TemporaryNamePattern(const std::string& targetName) {
  const std::size_t room = kMostNameBytes - kTemporarySuffix.size() - 1;
  return "." + targetName.substr(0, room) + std::string(kTemporarySuffix);
}

OutputFile::OutputFile(std::filesystem::path target, bool force) : target_(std::move(target)), force_(force) {
  CheckOutputTarget(target_, force_);
  const std::filesystem::path directory = target_.has_parent_path() ? target_.parent_path() : ".";
  std::string pattern = (directory / TemporaryNamePattern(target_.filename().string())).string();
  fd_ = CreateRegisteredTemporaryFile(pattern, cleanupSlot_);
  if (fd_ < 0) throwFromErrno(errno, target_.string());
  temporary_ = pattern;
  // The temporary file is created 0600; give it the mode an ordinary create would.
  ::fchmod(fd_, 0666 & ~ProcessUmask());
  buffer_.reserve(kBufferBytes);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  ForgetTemporaryFile(cleanupSlot_);
}

void OutputFile::write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferBytes) flush();
  if (bytes.size() >= kBufferBytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    flush();
    return;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void OutputFile::flush() {
  writeAll(fd_, std::string_view(buffer_.data(), buffer_.size()), target_.string());
  buffer_.clear();
}

void OutputFile::commit() {
  flush();
  if (::close(fd_) != 0) {
    fd_ = -1;
    throwFromErrno(errno, target_.string());
  }
  fd_ = -1;
  // The target may have appeared or changed while the content was written.
  CheckOutputTarget(target_, force_);
  const int result =
      force_ ? std::rename(temporary_.c_str(), target_.c_str()) : renameNoReplace(temporary_.c_str(), target_.c_str());
  if (result != 0) {
    if (errno == EEXIST) throw RunTimeError(err::kFileAlreadyExists, target_.string());
    throwFromErrno(errno, target_.string());
  }
  committed_ = true;
}

}  // namespace melotar::cli
