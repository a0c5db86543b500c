#pragma once
// A world file opened for the conversion to read, in blocks, as a
// ByteSource. Failures raise RunTimeError with the number a DOS program
// would have seen.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "common/ByteSource.h"
#include "platform/FileAccess.h"

namespace melotar {

// True when a regular file of that name exists and holds at least one byte.
// Looks only; the file system is left as it was.
bool WorldFileExists(const std::string& path);

// A world opened for reading, as a ByteSource. Failures raise RunTimeError
// naming the path: 64 for an empty name, 75 for a directory or anything
// else that is no regular file (opened without blocking, so a FIFO never
// holds the program up), the errno's number otherwise (53 when it does not
// exist).
class WorldFile : public ByteSource {
 public:
  explicit WorldFile(const std::string& path);
  WorldFile(const WorldFile&) = delete;
  WorldFile& operator=(const WorldFile&) = delete;

  // The size when it was opened.
  std::uint64_t sizeBytes() const { return sizeBytes_; }
  std::size_t read(std::span<char> into) override;
  std::size_t readAt(std::uint64_t offset, std::span<char> into) override;

  // The identity of the file (device and inode), to recognise it under
  // another name.
  std::uint64_t device() const { return identity_.device; }
  std::uint64_t inode() const { return identity_.inode; }

 private:
  FileHandle file_;
  std::string path_;
  std::uint64_t sizeBytes_ = 0;
  FileIdentity identity_;
};

// The world at `path` for a player to read, or nullptr when the name holds
// a directory, a FIFO or anything else that is no regular file (looked at
// without blocking). Throws RunTimeError as WorldFile does otherwise.
std::unique_ptr<WorldFile> OpenWorldIfRegular(const std::string& path);

}  // namespace melotar
