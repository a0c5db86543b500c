#pragma once
// The three standard streams as the programs ask about them: whether one is
// a terminal and how wide, its descriptor for writers that take one, and
// the reads and writes that go past the C++ streams.
#include <cstddef>
#include <span>
#include <string_view>

namespace melotar {

enum class StandardStream { Input, Output, Error };

bool IsTerminal(StandardStream stream);

// The columns of the terminal on the stream; 0 when it is none or does not say.
int TerminalColumns(StandardStream stream);

// The stream's descriptor, for writers that take one (libsndfile, writeAll).
int DescriptorOf(StandardStream stream);

// Up to into.size() bytes of standard input, 0 at its end; RunTimeError
// naming "standard input" when the read fails.
std::size_t ReadStandardInput(std::span<char> into);

// Writes the bytes to standard output at once, without a buffer, as far as
// it takes them; async-signal-safe, for cleanups run by a signal handler.
void WriteToStandardOutputNow(std::string_view bytes) noexcept;

}  // namespace melotar
