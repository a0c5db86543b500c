#pragma once
// 16-bit mono FLAC from one libFLAC stream encoder on the caller's thread,
// written to a file descriptor: "fLaC", STREAMINFO, the Vorbis comments and
// the frames, nothing else. A regular file gets STREAMINFO's totals, frame
// sizes and the signal's MD5 at the end (libFLAC goes back for them); on a
// pipe they stay "unknown" and nothing follows the last frame.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace melotar {

class FlacEncoder {
 public:
  // Writes the stream's header on `fd` (a regular file positioned at 0, or
  // a pipe), with `comments` ("name=value") as its Vorbis comments in their
  // order. `name` names the output in errors. Throws RunTimeError when the
  // header cannot be written.
  FlacEncoder(int fd, int sampleRateHz, const std::vector<std::string>& comments, std::string name);
  // Without finish(), nothing more is written.
  ~FlacEncoder();
  FlacEncoder(const FlacEncoder&) = delete;
  FlacEncoder& operator=(const FlacEncoder&) = delete;

  // Throws RunTimeError from a write that failed (61 disk full, 57 ...).
  void write(std::span<const std::int16_t> samples);
  // Writes the last frame and, on a regular file, STREAMINFO's totals.
  void finish();

  std::int64_t frames() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace melotar
