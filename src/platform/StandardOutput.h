#pragma once
// Standard output that says when it fails. Output to a full disk or a closed
// descriptor is otherwise lost without a word: the C library and iostreams
// only set a flag, and the exit status stays 0. CheckedStandardOutput puts a
// buffer of its own under std::cout that remembers the first failed write;
// closing it flushes and closes the descriptor and gives the failure as one
// line for the program to print.
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace melotar {

// What a failed write to standard output is called: "disk full" (ENOSPC and
// the quota and size limits), "closed" (no descriptor, or a reader that went
// away), otherwise the standard message in lower case ("device I/O error").
std::string StandardOutputFailure(int errnoValue);

// A stream buffer over a file descriptor that keeps the first errno of a
// failed write; later output is dropped.
class CheckedOutputBuffer : public std::streambuf {
 public:
  explicit CheckedOutputBuffer(int fd);
  ~CheckedOutputBuffer() override;
  CheckedOutputBuffer(const CheckedOutputBuffer&) = delete;
  CheckedOutputBuffer& operator=(const CheckedOutputBuffer&) = delete;

  // Flushes and closes the descriptor; the first failure of any write, the
  // flush or the close, worded by StandardOutputFailure. Closing twice gives
  // the same answer.
  std::optional<std::string> close();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  bool flushBuffer();

  int fd_;
  bool startedClosed_ = false;  // the descriptor was not open when the program began
  bool closed_ = false;
  int failedErrno_ = 0;
  std::vector<char> buffer_;
};

// Puts a CheckedOutputBuffer over descriptor 1 under std::cout for as long as
// it lives (the buffer std::cout had comes back after). Main makes one first
// thing and ends with Finish.
class CheckedStandardOutput {
 public:
  CheckedStandardOutput();
  ~CheckedStandardOutput();
  CheckedStandardOutput(const CheckedStandardOutput&) = delete;
  CheckedStandardOutput& operator=(const CheckedStandardOutput&) = delete;

  // Flushes std::cout and the C library's stdout and closes standard output.
  // When any write to it failed, writes "<program>: standard output: <what>"
  // to `err` and returns 1; otherwise returns `status`.
  int Finish(std::string_view program, int status, std::ostream& err);

 private:
  CheckedOutputBuffer buffer_;
  std::streambuf* previous_;
};

}  // namespace melotar
