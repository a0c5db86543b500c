#pragma once
// The TUN file a conversion writes, through a buffer. Failures raise
// RunTimeError with the number a DOS program would have seen.
//
// The file appears whole or not at all: the content goes to a temporary file
// in the same folder, renamed over the old one only when the conversion is
// complete, so a failure or an interruption (the temporary file is removed
// by the ending signals' handler) leaves the old file as it was. A symbolic
// link at the name is followed only when it belongs to the user, and a file
// that may not be written (read-only, even for root) is never replaced.
#include <cstdint>
#include <string>
#include <vector>

#include "music/Extractor.h"
#include "music/WorldFile.h"
#include "platform/FileAccess.h"

namespace melotar {

class TunFile : public TextSink {
 public:
  // Checks the name and creates the temporary file. Refuses with error 55
  // ("file already open") a name that leads to the world itself, by path,
  // hard link or symbolic link; with 52 (bad file name) a FIFO, a device, or
  // a symbolic link that is not the user's; with 70 a file the user may not
  // write; with 75 a directory; with 76 a missing folder.
  TunFile(const std::string& path, const WorldFile& world);
  // A file never closed is removed; the old one stays.
  ~TunFile() override;
  TunFile(const TunFile&) = delete;
  TunFile& operator=(const TunFile&) = delete;

  void write(std::string_view text) override;
  // Writes what is buffered, closes and renames over the name, checking the
  // name again first; a failure here is a failed write.
  void close();

  const std::string& temporaryPath() const { return temporary_; }

 private:
  void flushBuffer();

  std::string target_;  // where the file goes: the name, or the user's link's target
  std::string temporary_;
  const WorldFile& world_;
  FileHandle file_;
  int cleanupSlot_ = -1;
  bool committed_ = false;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace melotar
