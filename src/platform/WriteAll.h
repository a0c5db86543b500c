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

// The size of the open file in bytes; 0 where it has none (a pipe) or it
// cannot be told.
std::uint64_t FileSizeOf(int fd) noexcept;

// Starts writing `length` bytes of the file from `offset` out to its disk
// and returns without waiting for them. Only advice: where the descriptor or
// its file system cannot, nothing happens, and a failing disk is still told
// by the writes and the close.
void StartWriteOut(int fd, std::uint64_t offset, std::uint64_t length) noexcept;

// Cuts (or extends) the open file to `size` bytes; throws RunTimeError
// naming `where` when it cannot.
void TruncateFile(int fd, std::uint64_t size, const std::string& where);

// Lets the system drop the pages of the regular file at `path` that it keeps
// in memory: the file itself is not touched, only read again from the disk
// when next read. For a file about to be replaced, whose pages would
// otherwise all be freed during the rename, on the renaming thread. Only
// advice: a missing file, a link or anything but a regular file is left alone.
void ReleaseCachedPages(const char* path) noexcept;

}  // namespace melotar
