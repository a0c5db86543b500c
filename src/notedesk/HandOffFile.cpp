#include "notedesk/HandOffFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "common/RunTimeError.h"
#include "common/TunMarkers.h"
#include "platform/WriteAll.h"

namespace melotar::studio {
namespace {

// One item of a line as BASIC's INPUT # reads it: a quoted text up to its
// closing quote, or an unquoted text up to a comma, blanks around it dropped.
std::string firstItem(std::string_view line) {
  const auto start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  line.remove_prefix(start);
  if (line.front() == '"') {
    line.remove_prefix(1);
    return std::string(line.substr(0, line.find('"')));
  }
  line = line.substr(0, line.find(','));
  const auto end = line.find_last_not_of(' ');
  return std::string(line.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::string_view kindOfNonFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}

// Refuses a name held by something that is neither a file nor a link.
void checkNameIsFree(const std::filesystem::path& handOffFile) {
  struct stat info {};
  if (::lstat(handOffFile.c_str(), &info) != 0) return;
  if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) return;
  throw HandOffInTheWay(handOffFile.string() + " is " + std::string(kindOfNonFile(info.st_mode)) +
                        ", not a file: notedesk left it alone and opened nothing.");
}

// The first line of an open file, read up to its line end.
std::string readFirstLine(int fd) {
  constexpr std::size_t kMostBytes = 64 * 1024;  // a path is far shorter
  std::string line;
  char buffer[4096];
  while (line.size() < kMostBytes) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    line.append(buffer, static_cast<std::size_t>(got));
    if (line.find('\n') != std::string::npos) break;
  }
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

void WriteHandOffFile(const std::filesystem::path& handOffFile, std::string_view chosenPath) {
  checkNameIsFree(handOffFile);
  // A fresh, exclusively created name, renamed over the hand-off file: a
  // link planted under the hand-off name is replaced, and nothing is ever
  // written through it.
  std::string temporary = handOffFile.string() + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) throwFromErrno(errno, handOffFile.string());
  try {
    std::string content = "\"";
    content += chosenPath;
    content += "\"";
    content += tun::kLineEnd;
    writeAll(fd, content, handOffFile.string());
    if (::close(fd) != 0) throwFromErrno(errno, handOffFile.string());
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  // Checked again just before: rename would replace a FIFO that appeared meanwhile.
  try {
    checkNameIsFree(handOffFile);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  if (std::rename(temporary.c_str(), handOffFile.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    throwFromErrno(error, handOffFile.string());
  }
}

std::optional<std::string> TakeHandOffFile(const std::filesystem::path& handOffFile) {
  // O_NONBLOCK: a FIFO under the name opens at once instead of waiting for a writer.
  const int fd = ::open(handOffFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) {
    ::close(fd);
    return std::nullopt;
  }
  const std::string line = readFirstLine(fd);
  ::close(fd);
  // Deleted only while the name still holds the file that was read.
  struct stat now {};
  if (::lstat(handOffFile.c_str(), &now) == 0 && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino) {
    ::unlink(handOffFile.c_str());
  }
  return firstItem(line);
}

std::vector<std::filesystem::path> HandOffFallbackFolders(const char* xdgRuntimeDir) {
  std::vector<std::filesystem::path> folders;
  if (xdgRuntimeDir != nullptr && xdgRuntimeDir[0] == '/') folders.emplace_back(xdgRuntimeDir);
  std::error_code ec;
  const auto temporary = std::filesystem::temp_directory_path(ec);
  folders.push_back(ec ? std::filesystem::path("/tmp") : temporary);
  return folders;
}

void HandOffPlace::write(std::string_view chosenPath) {
  written_.reset();
  try {
    WriteHandOffFile(usual_, chosenPath);
    written_ = usual_;
    return;
  } catch (const RunTimeError& refused) {
    if (refused.number() != err::kPermissionDenied) throw;
    for (const auto& folder : fallbackFolders_) {
      const auto fallback = folder / kHandOffFileName;
      try {
        WriteHandOffFile(fallback, chosenPath);
        written_ = fallback;
        return;
      } catch (const RunTimeError&) {
      }
    }
    throw;
  }
}

std::optional<std::string> HandOffPlace::take() {
  const std::filesystem::path from = current();
  written_.reset();
  return TakeHandOffFile(from);
}

}  // namespace melotar::studio
