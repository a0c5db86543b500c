#pragma once
// Reading the lines of a collection from a ByteSource through a buffer, the
// one way all the programs do: a line ends at CR LF, at LF alone or at CR
// alone.
#include <cstddef>
#include <string>
#include <vector>

#include "common/ByteSource.h"

namespace melotar {

class TextLineReader {
 public:
  static constexpr std::size_t kBufferBytes = 64 * 1024;

  // Reads `source`, which must outlive the reader, from where it stands.
  // `bufferBytes` (at least 1) lets a test put line ends across the
  // buffer's edges.
  explicit TextLineReader(ByteSource& source, std::size_t bufferBytes = kBufferBytes);
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  // The next line without its line end; false at the end of the bytes.
  // Throws what the source throws when a read fails.
  bool next(std::string& line);

  // True when no byte is left to read. Throws as next does.
  bool atEnd();

  // The current line in pieces: appends at most `maxBytes` of it to `piece`
  // and returns true once the line and its line end (or the end of the
  // bytes) have been read. Throws as next does.
  bool nextPiece(std::string& piece, std::size_t maxBytes);

 private:
  bool fill();  // false at the end of the bytes

  ByteSource& source_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

}  // namespace melotar
