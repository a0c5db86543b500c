#pragma once
// The world a conversion reads, in blocks, as a ByteSource. Failures raise
// RunTimeError with the number a DOS program would have seen.
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

#include "music/Extractor.h"

namespace melotar {

// True when a regular file of that name exists and holds at least one byte.
// Looks only; the file system is left as it was.
bool WorldFileExists(const std::string& path);

// A world opened for reading, as a ByteSource. Failures raise RunTimeError
// naming the path: 64 for an empty name, 75 for a directory, the errno's
// number otherwise (53 when it does not exist).
class WorldFile : public ByteSource {
 public:
  explicit WorldFile(const std::string& path);
  ~WorldFile() override;
  WorldFile(const WorldFile&) = delete;
  WorldFile& operator=(const WorldFile&) = delete;

  // The size when it was opened.
  std::uint64_t sizeBytes() const { return sizeBytes_; }
  std::size_t read(std::span<char> into) override;
  std::size_t readAt(std::uint64_t offset, std::span<char> into) override;

  // The identity of the file (device and inode), to recognise it under
  // another name.
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }

 private:
  int fd_ = -1;
  std::string path_;
  std::uint64_t sizeBytes_ = 0;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace melotar
