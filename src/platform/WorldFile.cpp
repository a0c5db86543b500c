/*
 * Looks at world files and opens them through the platform's file layer. Existence is judged from
 * a status look alone, while a WorldFile opens in its constructor and sends both kinds of read to
 * that handle.
 */
#include "platform/WorldFile.h"

#include "common/RunTimeError.h"

namespace melotar {

bool WorldFileExists(const std::string& path) {
  if (path.empty()) return false;
  const FileStatus status = LookAtFile(path).status;
  return status.kind == FileKind::Regular && status.sizeBytes > 0;
}

WorldFile::WorldFile(const std::string& path) : path_(path) {
  if (path.empty()) throw RunTimeError(err::kBadFileName, path);
  OpenedRegularFile opened = OpenRegularFile(path, FileAccess::Read);
  // Tested before the handle, so a directory gives error 75 and not an errno's number.
  if (opened.notRegular) throw RunTimeError(err::kPathFileAccessError, path);
  if (!opened.handle.isOpen()) throwFromErrno(opened.errnoValue, path);
  file_ = std::move(opened.handle);
  sizeBytes_ = opened.status.sizeBytes;
  identity_ = opened.status.identity;
  file_.adviseSequentialReading();
}

std::size_t WorldFile::read(std::span<char> into) { return file_.read(into, path_); }

std::size_t WorldFile::readAt(std::uint64_t offset, std::span<char> into) { return file_.readAt(offset, into, path_); }

std::unique_ptr<WorldFile> OpenWorldIfRegular(const std::string& path) {
  // Only notRegular counts here; for other failures, the constructor's own open throws.
  if (OpenRegularFile(path, FileAccess::Read).notRegular) return nullptr;
  return std::make_unique<WorldFile>(path);
}

}  // namespace melotar
