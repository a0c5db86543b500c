#pragma once
// The two files of a conversion: the world, read in blocks, and the TUN file,
// written through a buffer. Failures raise RunTimeError with the number a DOS
// program would have seen.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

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

class TunFile : public TextSink {
 public:
  // Creates or empties the file. Refuses (error 55, "file already open") a
  // name that leads to the world itself, by path, hard link or symbolic
  // link, and then leaves the world untouched.
  TunFile(const std::string& path, const WorldFile& world);
  ~TunFile() override;
  TunFile(const TunFile&) = delete;
  TunFile& operator=(const TunFile&) = delete;

  void write(std::string_view text) override;
  // Writes what is buffered and closes; a failure here is a failed write.
  void close();

 private:
  void flushBuffer();

  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace melotar
