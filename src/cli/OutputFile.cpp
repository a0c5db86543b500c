#include "cli/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/RunTimeError.h"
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

}  // namespace

OutputFile::OutputFile(std::filesystem::path target) : target_(std::move(target)) {
  const std::filesystem::path directory = target_.has_parent_path() ? target_.parent_path() : ".";
  std::string pattern = (directory / ("." + target_.filename().string() + ".part-XXXXXX")).string();
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) throwFromErrno(errno, target_.string());
  temporary_ = pattern;
  // mkstemp creates 0600; give the file the mode an ordinary create would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
  buffer_.reserve(kBufferBytes);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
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

void OutputFile::commit(bool overwrite) {
  flush();
  if (::close(fd_) != 0) {
    fd_ = -1;
    throwFromErrno(errno, target_.string());
  }
  fd_ = -1;
  const int result = overwrite ? std::rename(temporary_.c_str(), target_.c_str())
                               : renameNoReplace(temporary_.c_str(), target_.c_str());
  if (result != 0) {
    if (errno == EEXIST) throw RunTimeError(err::kFileAlreadyExists, target_.string());
    throwFromErrno(errno, target_.string());
  }
  committed_ = true;
}

}  // namespace melotar::cli
