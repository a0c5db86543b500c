#pragma once
// Inputs the command line reads as collections or worlds: regular files with
// at least one byte. Anything else (a FIFO, a device, a directory, an empty
// file) is refused by name before it is opened, so a read never blocks on a
// pipe or runs without end on a device.
#include <string>

#include "melotar/ErrorText.h"

namespace melotar::cli {

// Throws Refusal ("is a directory", "is not a regular file", "is empty")
// or RunTimeError (53 file not found, 70 permission denied ...).
void RequireReadableInput(const std::string& path);

}  // namespace melotar::cli

namespace melotar::cli {

// "-" read from standard input into a temporary file, for readers that need
// to seek and read again; removed when done (and on an ending signal).
// Any other path is used as it is.
class InputPath {
 public:
  explicit InputPath(const std::string& path);
  ~InputPath();
  InputPath(const InputPath&) = delete;
  InputPath& operator=(const InputPath&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool copied_ = false;
  int cleanupSlot_ = -1;
};

}  // namespace melotar::cli
