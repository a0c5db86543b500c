/*
 * Collects what std::cout receives in a fixed buffer and passes it to the descriptor with write,
 * keeping the first errno that fails. A full buffer, a long text and an explicit flush all end in
 * flushBuffer, which empties the buffer whether or not the write worked. Finish relies on order:
 * it flushes std::cout and then the C library's stdout while the descriptor is still open, and
 * only then closes it and reports.
 */
#include "platform/StandardOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>

#include "common/AsciiText.h"
#include "common/RunTimeError.h"

namespace melotar {
namespace {

constexpr std::size_t kBufferBytes = 16 * 1024;

}  // namespace

std::string StandardOutputFailure(int errnoValue) {
  if (errnoValue == EBADF || errnoValue == EPIPE) return "closed";
  std::string message(standardMessage(errorNumberFromErrno(errnoValue)));
  if (!message.empty()) message[0] = asciiLower(message[0]);
  return message;
}

CheckedOutputBuffer::CheckedOutputBuffer(int fd) : fd_(fd) {
  // A program started with this descriptor closed would hand its number to
  // the next file it opens, and its output would go into that file: the
  // number is held by /dev/null instead, and output counts as failed.
  if (::fcntl(fd_, F_GETFD) < 0 && errno == EBADF) {
    startedClosed_ = true;
    // open takes the lowest free number, which is often fd_ itself; dup2 is needed only when a
    // lower one was free too. Being read-only, the placeholder also makes writes through the C
    // library fail with EBADF.
    const int placeholder = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (placeholder >= 0 && placeholder != fd_) {
      ::dup2(placeholder, fd_);
      ::close(placeholder);
    }
  }
  buffer_.resize(kBufferBytes);
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

CheckedOutputBuffer::~CheckedOutputBuffer() { flushBuffer(); }

bool CheckedOutputBuffer::flushBuffer() {
  const char* at = pbase();
  const char* end = pptr();
  // Only pending bytes count as a failure, so a program that prints nothing can still succeed with
  // its output closed.
  if (startedClosed_ && at < end && failedErrno_ == 0) failedErrno_ = EBADF;
  while (at < end && failedErrno_ == 0 && !closed_) {
    const ssize_t written = ::write(fd_, at, static_cast<std::size_t>(end - at));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      failedErrno_ = errno;
      break;
    }
    // write may take only part of the bytes; the loop goes on from the first one left.
    at += written;
  }
  // What cannot be written is dropped, so a failed output never grows.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return failedErrno_ == 0;
}

CheckedOutputBuffer::int_type CheckedOutputBuffer::overflow(int_type c) {
  // A successful flush leaves the buffer empty, so there is room for c below.
  if (!flushBuffer()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

// Fills the buffer piece by piece: 20000 bytes into an empty one copy 16384, flush, then copy the
// remaining 3616, which wait for a later flush.
std::streamsize CheckedOutputBuffer::xsputn(const char* text, std::streamsize count) {
  std::streamsize done = 0;
  while (done < count) {
    if (pptr() == epptr() && !flushBuffer()) return done;
    const auto room = static_cast<std::streamsize>(epptr() - pptr());
    const std::streamsize chunk = std::min(room, count - done);
    traits_type::copy(pptr(), text + done, static_cast<std::size_t>(chunk));
    pbump(static_cast<int>(chunk));
    done += chunk;
  }
  return done;
}

int CheckedOutputBuffer::sync() { return flushBuffer() ? 0 : -1; }

std::optional<std::string> CheckedOutputBuffer::close() {
  if (!closed_) {
    flushBuffer();
    closed_ = true;
    if (::close(fd_) != 0 && failedErrno_ == 0 && errno != EINTR && !startedClosed_) failedErrno_ = errno;
  }
  if (failedErrno_ == 0) return std::nullopt;
  return StandardOutputFailure(failedErrno_);
}

CheckedStandardOutput::CheckedStandardOutput() : buffer_(STDOUT_FILENO), previous_(std::cout.rdbuf(&buffer_)) {}

CheckedStandardOutput::~CheckedStandardOutput() {
  // Flush while the buffer is still attached, then detach it, because std::cout outlives this
  // object.
  std::cout.flush();
  std::cout.rdbuf(previous_);
}

int CheckedStandardOutput::Finish(std::string_view program, int status, std::ostream& err) {
  std::cout.flush();
  // Whatever went through the C library's stdout is checked too.
  errno = 0;
  // fflush reports only this flush; ferror also catches a write that failed earlier, whose errno
  // is gone, hence the EIO below.
  const bool stdioFailed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  const int stdioErrno = errno;
  std::optional<std::string> failure = buffer_.close();
  if (!failure && stdioFailed) failure = StandardOutputFailure(stdioErrno != 0 ? stdioErrno : EIO);
  if (!failure) return status;
  err << program << ": standard output: " << *failure << "\n";
  err.flush();
  return 1;
}

}  // namespace melotar
