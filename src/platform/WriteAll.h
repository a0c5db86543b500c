#pragma once
// Writing a whole buffer to a file descriptor: write() may take fewer bytes
// than asked or be interrupted by a signal, so this goes on until all are out.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace melotar {

// The descriptor is not open for writing, or the reader of its pipe is gone:
// "<where>: closed". No run-time error number says that.
class ClosedOutput : public std::runtime_error {
 public:
  explicit ClosedOutput(const std::string& where) : std::runtime_error(where + ": closed") {}
};

// Throws RunTimeError (from errno, naming `where`: 61 disk full, 57 device
// I/O error ...) when a write fails, ClosedOutput when there is nowhere to
// write.
void writeAll(int fd, std::string_view bytes, const std::string& where);

// The same at `offset` from the start of the file, which leaves the
// descriptor's own position where it was.
void writeAllAt(int fd, std::uint64_t offset, std::string_view bytes, const std::string& where);

// Whether the descriptor can seek: a file can, a pipe or a terminal cannot.
bool IsSeekable(int fd);

}  // namespace melotar
