/*
 * Chooses the temporary folder anew at each call and makes a file there that no directory entry
 * keeps, so its storage goes once the last descriptor closes.
 */
#include "platform/TemporaryFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "common/RunTimeError.h"

namespace melotar {

std::filesystem::path TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  std::error_code ec;
  // With the error_code overload a missing or unreadable folder counts as no directory instead of
  // throwing.
  if (folder != nullptr && *folder != '\0' && std::filesystem::is_directory(folder, ec)) return folder;
  return "/tmp";
}

FileHandle CreateUnnamedTemporaryFile() {
  const std::string folder = TemporaryFolder().string();
  FileHandle file(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (file.isOpen()) return file;
  // File systems without unnamed files: a new name, removed at once.
  std::string pattern = folder + "/.melotar-XXXXXX";
  file = CreateUniqueFile(pattern);
  if (!file.isOpen()) throwFromErrno(errno, folder);
  ::unlink(pattern.c_str());
  return file;
}

}  // namespace melotar
