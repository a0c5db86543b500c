#pragma once
// Where a render's sound goes: a file written under its temporary name and
// renamed when complete, or a stream written straight through (standard
// output, a device, a FIFO or a pipe); and the writer for its type.
#include <memory>
#include <string>

#include "melotar/OutputFile.h"
#include "melotar/render/Render.h"
#include "melotar/render/SoundWriter.h"
#include "platform/StreamTarget.h"

namespace melotar {

class RenderTarget {
 public:
  // Refuses a terminal as standard output.
  explicit RenderTarget(const RenderRequest& request);
  int descriptor() const;
  void commit();

 private:
  std::unique_ptr<OutputFile> file_;
  StreamTarget stream_;  // a device, FIFO or pipe named by -o
};

// How a failed write names the output: "-" is standard output, as every
// program's own output is called when it fails.
std::string OutputNameInErrors(const RenderRequest& request);

// The writer of the request's type and settings on `fd`.
std::unique_ptr<SoundWriter> WriterFor(const RenderRequest& request, int fd, const SoundTags& tags);

}  // namespace melotar
