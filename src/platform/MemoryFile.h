#pragma once
// Bytes made in memory (a world's collection) held as an anonymous file, so
// that readers which open a collection by its path read it like any file.
// The file is sealed: nothing can write to it, and nothing of it is on disk.
#include <string>
#include <string_view>

namespace melotar {

class MemoryFile {
 public:
  // Throws RunTimeError when the file cannot be made.
  explicit MemoryFile(std::string_view bytes);
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // A path that opens the bytes for reading while this object lives.
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace melotar
