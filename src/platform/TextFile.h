#pragma once
// Opening collection files and reading their lines the one way all the
// programs do: only a regular file (or a link to one) is opened, without
// blocking, so a FIFO or a device never holds a program up; a line ends at
// CR LF, at LF alone or at CR alone.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/FileAccess.h"

namespace melotar {

// Opens `path` for reading as OpenRegularFile does, raising RunTimeError:
// the number matching errno when opening fails, 75 (path/file access error)
// for anything but a regular file.
FileHandle OpenRegularFileOrThrow(const std::string& path);

// Reads a regular file line by line through a buffer.
class TextLineReader {
 public:
  static constexpr std::size_t kBufferBytes = 64 * 1024;

  // Throws RunTimeError as OpenRegularFileOrThrow does. `bufferBytes` (at
  // least 1) lets a test put line ends across the buffer's edges.
  explicit TextLineReader(const std::string& path, std::size_t bufferBytes = kBufferBytes);
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  // The next line without its line end; false at the end of the file.
  // Throws RunTimeError when a read fails.
  bool next(std::string& line);

  // True when no byte of the file is left to read. Throws as next does.
  bool atEnd();

  // The current line in pieces: appends at most `maxBytes` of it to `piece`
  // and returns true once the line and its line end (or the end of the
  // file) have been read. Throws RunTimeError when a read fails.
  bool nextPiece(std::string& piece, std::size_t maxBytes);

 private:
  bool fill();  // false at the end of the file

  std::string path_;
  FileHandle file_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

}  // namespace melotar
