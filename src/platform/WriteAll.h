#pragma once
// Writing a whole buffer to a file descriptor: write() may take fewer bytes
// than asked or be interrupted by a signal, so this goes on until all are out.
#include <string>
#include <string_view>

namespace melotar {

// Throws RunTimeError (from errno, naming `where`) when a write fails.
void writeAll(int fd, std::string_view bytes, const std::string& where);

}  // namespace melotar
