#include "melotar/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "common/RunTimeError.h"
#include "melotar/TemporaryFiles.h"
#include "platform/WriteAll.h"

namespace melotar::cli {

void RequireReadableInput(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throwFromErrno(errno, path);
  if (S_ISDIR(info.st_mode)) throw Refusal(path + ": is a directory");
  if (!S_ISREG(info.st_mode)) throw Refusal(path + ": is not a regular file");
  if (info.st_size == 0) throw Refusal(path + ": is empty");
  if (::access(path.c_str(), R_OK) != 0) throwFromErrno(errno, path);
}

InputPath::InputPath(const std::string& path) : path_(path) {
  if (path != "-") return;
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/.melotar-stdin-XXXXXX";
  const int fd = CreateRegisteredTemporaryFile(pattern, cleanupSlot_);
  if (fd < 0) throwFromErrno(errno, pattern);
  path_ = pattern;
  copied_ = true;
  try {
    std::vector<char> block(64 * 1024);
    for (;;) {
      const ssize_t got = ::read(STDIN_FILENO, block.data(), block.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throwFromErrno(errno, "standard input");
      if (got == 0) break;
      writeAll(fd, std::string_view(block.data(), static_cast<std::size_t>(got)), path_);
    }
  } catch (...) {
    ::close(fd);
    ::unlink(path_.c_str());
    ForgetTemporaryFile(cleanupSlot_);
    throw;
  }
  ::close(fd);
}

InputPath::~InputPath() {
  if (copied_) ::unlink(path_.c_str());
  ForgetTemporaryFile(cleanupSlot_);
}

}  // namespace melotar::cli
