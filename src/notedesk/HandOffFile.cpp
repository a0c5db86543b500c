#include "notedesk/HandOffFile.h"

#include <cerrno>
#include <cstdio>

#include "common/RunTimeError.h"
#include "common/TunMarkers.h"
#include "platform/FileAccess.h"
#include "platform/TemporaryFolder.h"

namespace melotar::notedesk {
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

std::string_view kindOfNonFile(FileKind kind) {
  if (kind == FileKind::Directory) return "a directory";
  if (kind == FileKind::Fifo) return "a FIFO";
  if (kind == FileKind::Socket) return "a socket";
  return "a device";
}

// Refuses a name held by something that is neither a file nor a link.
void checkNameIsFree(const std::filesystem::path& handOffFile) {
  const FileKind kind = LookAtFile(handOffFile.string(), LastLink::Refuse).status.kind;
  if (kind == FileKind::Missing || kind == FileKind::Regular || kind == FileKind::SymbolicLink) return;
  throw HandOffInTheWay(handOffFile.string() + " is " + std::string(kindOfNonFile(kind)) +
                        ", not a file: notedesk left it alone and opened nothing.");
}

// What an open file holds, up to a bound far past any path; a file that
// cannot be read reads as what came before the failure.
std::string readContent(FileHandle& file, const std::string& where) {
  constexpr std::size_t kMostBytes = 64 * 1024;
  std::string content;
  char buffer[4096];
  while (content.size() < kMostBytes) {
    std::size_t got = 0;
    try {
      got = file.read(buffer, where);
    } catch (const RunTimeError&) {
      break;
    }
    if (got == 0) break;
    content.append(buffer, got);
  }
  return content;
}

// The path a hand-off file holds. The file is one line, the path in double
// quotes and a line end; the path is everything between the first quote and
// the last, so a name holding quotes, commas or line ends comes back whole.
// Anything else is read as its first line's first item.
std::string handedOverPath(std::string_view content) {
  if (content.ends_with("\r\n")) {
    content.remove_suffix(2);
  } else if (content.ends_with("\n")) {
    content.remove_suffix(1);
  }
  if (content.size() >= 2 && content.front() == '"' && content.back() == '"') {
    return std::string(content.substr(1, content.size() - 2));
  }
  std::string_view line = content.substr(0, content.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return firstItem(line);
}

}  // namespace

void WriteHandOffFile(const std::filesystem::path& handOffFile, std::string_view chosenPath) {
  checkNameIsFree(handOffFile);
  // A fresh, exclusively created name, renamed over the hand-off file: a
  // link planted under the hand-off name is replaced, and nothing is ever
  // written through it.
  std::string temporary = handOffFile.string() + ".XXXXXX";
  FileHandle file = CreateUniqueFile(temporary);
  if (!file.isOpen()) throwFromErrno(errno, handOffFile.string());
  try {
    std::string content = "\"";
    content += chosenPath;
    content += "\"";
    content += tun::kLineEnd;
    file.writeAll(content, handOffFile.string());
    file.close(handOffFile.string());
  } catch (...) {
    RemoveFile(temporary.c_str());
    throw;
  }
  // Checked again just before: rename would replace a FIFO that appeared meanwhile.
  try {
    checkNameIsFree(handOffFile);
  } catch (...) {
    RemoveFile(temporary.c_str());
    throw;
  }
  if (std::rename(temporary.c_str(), handOffFile.c_str()) != 0) {
    const int error = errno;
    RemoveFile(temporary.c_str());
    throwFromErrno(error, handOffFile.string());
  }
}

std::optional<std::string> TakeHandOffFile(const std::filesystem::path& handOffFile) {
  // Not through a link, and only a file of this user's: a FIFO under the
  // name opens at once and is refused.
  const std::string name = handOffFile.string();
  OpenedRegularFile opened = OpenRegularFile(name, FileAccess::Read, LastLink::Refuse);
  if (!opened.handle.isOpen() || !opened.status.ownedByThisUser) return std::nullopt;
  const std::string content = readContent(opened.handle, name);
  opened.handle = FileHandle();
  // Deleted only while the name still holds the file that was read.
  const FileLook now = LookAtFile(name, LastLink::Refuse);
  if (now.status.kind != FileKind::Missing && now.status.identity == opened.status.identity) RemoveFile(name.c_str());
  return handedOverPath(content);
}

std::vector<std::filesystem::path> HandOffFallbackFolders(const char* xdgRuntimeDir) {
  std::vector<std::filesystem::path> folders;
  if (xdgRuntimeDir != nullptr && xdgRuntimeDir[0] == '/') folders.emplace_back(xdgRuntimeDir);
  folders.push_back(TemporaryFolder());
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

}  // namespace melotar::notedesk
