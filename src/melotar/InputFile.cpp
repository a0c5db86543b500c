/*
 * Checks that an input can be read, and gives "-" a path of its own by copying standard input to a
 * temporary file. An InputPath owns that copy and its cleanup slot until it is destroyed.
 */
#include "melotar/InputFile.h"

#include <cerrno>
#include <vector>

#include "common/RunTimeError.h"
#include "platform/FileAccess.h"
#include "platform/StandardStreams.h"
#include "platform/TemporaryFiles.h"
#include "platform/TemporaryFolder.h"

namespace melotar::cli {

void RequireReadableInput(const std::string& path) {
  const FileLook look = LookAtFile(path);
  if (look.errnoValue != 0) throwFromErrno(look.errnoValue, path);
  if (look.status.kind == FileKind::Missing) throwFromErrno(ENOENT, path);
  if (look.status.kind == FileKind::Directory) throw Refusal(path + ": is a directory");
  if (look.status.kind != FileKind::Regular) throw Refusal(path + ": is not a regular file");
  if (look.status.sizeBytes == 0) throw Refusal(path + ": is empty");
  if (!MayRead(path)) throwFromErrno(errno, path);
}

InputPath::InputPath(const std::string& path) : path_(path) {
  if (path != "-") return;
  std::string pattern = (TemporaryFolder() / ".melotar-stdin-XXXXXX").string();
  FileHandle file = CreateRegisteredTemporaryFile(pattern, cleanupSlot_);
  if (!file.isOpen()) throwFromErrno(errno, pattern);
  path_ = pattern;
  copied_ = true;
  try {
    std::vector<char> block(64 * 1024);
    for (;;) {
      const std::size_t got = ReadStandardInput(block);
      if (got == 0) break;
      file.writeAll(std::string_view(block.data(), got), path_);
    }
  } catch (...) {
    // The destructor does not run when the constructor throws, so the copy has to be removed here,
    // after its handle is let go.
    file = FileHandle();
    RemoveFile(path_.c_str());
    ForgetTemporaryFile(cleanupSlot_);
    throw;
  }
}

InputPath::~InputPath() {
  // Only a copy is removed; a path the caller gave is left alone.
  if (copied_) RemoveFile(path_.c_str());
  ForgetTemporaryFile(cleanupSlot_);
}

}  // namespace melotar::cli
