#pragma once
// 16-bit mono FLAC encoded on several threads, the same bytes for any
// number of them. The sound is cut into chunks of a fixed number of frames
// (the same cut whatever the thread count); each chunk is encoded by a
// libFLAC stream encoder of its own, and its frames are given their place
// in the whole stream (frame number and checksums) before they are written
// in order. The MD5 of the whole signal is taken chunk by chunk, in order.
// A regular file gets STREAMINFO's totals at the end; on a pipe they stay
// "unknown" and nothing follows the last frame.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace melotar {

struct FlacLayout {
  // Samples in a frame: what libFLAC chooses for 48 kHz.
  unsigned blockSamples = 4096;
  // Frames in a chunk that one thread encodes: about 1.4 s of sound at
  // 48 kHz. Two chunks per thread then hold about 500 KB; smaller chunks
  // leave less sound in flight, so that a thread the system holds back
  // stalls the others sooner, and libFLAC's start of a stream (its analysis
  // window, its buffers) costs a few percent a chunk.
  unsigned chunkBlocks = 16;
};

class FlacEncoder {
 public:
  // Writes the stream's header on `fd` (a regular file positioned at 0, or
  // a pipe), with `comments` ("name=value") as its Vorbis comments. At most
  // 2 x `threads` chunks are held at once; 1 thread encodes on the caller's.
  // `name` names the output in errors. Throws RunTimeError when the header
  // cannot be written.
  FlacEncoder(int fd, int sampleRateHz, const std::vector<std::string>& comments, unsigned threads, std::string name,
              FlacLayout layout = {});
  ~FlacEncoder();
  FlacEncoder(const FlacEncoder&) = delete;
  FlacEncoder& operator=(const FlacEncoder&) = delete;

  // Throws RunTimeError from a write that failed (61 disk full, 57 ...).
  void write(std::span<const std::int16_t> samples);
  // Writes what is left and, on a regular file, STREAMINFO's totals.
  void finish();

  std::int64_t frames() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace melotar
