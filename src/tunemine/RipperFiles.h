#pragma once
// The TUN file a conversion writes, through a buffer. Failures raise
// RunTimeError with the number a DOS program would have seen.
#include <cstdint>
#include <string>
#include <vector>

#include "music/Extractor.h"
#include "music/WorldFile.h"

namespace melotar {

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
