#include "studio/HandOffFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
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

}  // namespace

void WriteHandOffFile(const std::filesystem::path& handOffFile, std::string_view chosenPath) {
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
  if (std::rename(temporary.c_str(), handOffFile.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    throwFromErrno(error, handOffFile.string());
  }
}

std::optional<std::string> TakeHandOffFile(const std::filesystem::path& handOffFile) {
  std::optional<std::string> path;
  {
    std::ifstream in(handOffFile, std::ios::binary);
    std::string line;
    if (in && std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      path = firstItem(line);
    }
  }
  std::error_code ignored;
  std::filesystem::remove(handOffFile, ignored);
  return path;
}

}  // namespace melotar::studio
