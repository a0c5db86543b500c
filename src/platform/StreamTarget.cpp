#include "platform/StreamTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/RunTimeError.h"

namespace melotar {
namespace {

constexpr int kMostLinks = 40;

// Whether every link on the way from `name` is the user's own or root's. A
// link whose target is no name ("pipe:[123]" under /proc) ends the way.
bool LinksAreTrusted(const std::string& name) {
  std::filesystem::path at(name);
  for (int links = 0; links < kMostLinks; ++links) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0) return true;
    if (!S_ISLNK(info.st_mode)) return true;
    if (info.st_uid != ::geteuid() && info.st_uid != 0) return false;
    std::error_code error;
    const std::filesystem::path next = std::filesystem::read_symlink(at, error);
    if (error) return true;
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return false;
}

// The descriptor a name stands for: /dev/stdout, /dev/stderr, /dev/fd/N or
// /proc/self/fd/N; -1 for any other name.
int DescriptorNamed(const std::string& name) {
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(digits);
  }
  return -1;
}

}  // namespace

StreamTarget OpenStreamTarget(const std::string& name) {
  StreamTarget target;
  // A descriptor the shell opened is written as it is, whatever it holds.
  if (const int named = DescriptorNamed(name); named >= 0) {
    const int fd = ::fcntl(named, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) throwFromErrno(errno, name);
    target.handle = FileHandle(fd);
    target.isTerminal = ::isatty(fd) == 1;
    return target;
  }
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return target;
  if (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode)) return target;
  if (!LinksAreTrusted(name)) return target;
  int fd = -1;
  do {
    fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throwFromErrno(errno, name);
  target.handle = FileHandle(fd);
  target.isTerminal = ::isatty(fd) == 1;
  return target;
}

bool NamesStandardOutput(const std::string& name) {
  if (name == "-" || DescriptorNamed(name) == 1) return true;
  struct stat named {};
  struct stat output {};
  // A FIFO or file that standard output is sent to as well; a device such
  // as /dev/null may be both without the two being one stream.
  return ::stat(name.c_str(), &named) == 0 && ::fstat(1, &output) == 0 && !S_ISCHR(named.st_mode) &&
         named.st_dev == output.st_dev && named.st_ino == output.st_ino;
}

}  // namespace melotar
