#pragma once
// Where a render's sound goes: a file written under its temporary name and
// renamed when complete, or standard output; and the writer for its type.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "melotar/OutputFile.h"
#include "melotar/render/Render.h"
#include "melotar/render/SoundWriter.h"
#include "melotar/render/WriteBehind.h"

namespace melotar::cli {

class RenderTarget {
 public:
  // Refuses a terminal as standard output.
  explicit RenderTarget(const RenderRequest& request);
  int descriptor() const;
  // Whether the output is a file of our own (not standard output), written
  // from its start.
  bool isFile() const { return file_ != nullptr; }
  // About `bytes` more were written (samples handed to the writer will do).
  void wrote(std::size_t bytes);
  // For writing at any place: the file is complete up to byte `end`.
  void completeUpTo(std::uint64_t end);
  void commit();

 private:
  std::unique_ptr<OutputFile> file_;
  // When the file replaces one: its data goes to the disk while it is
  // written (ends before the file closes), and the pages of the one it
  // replaces are let go meanwhile, so that the rename neither writes out the
  // one nor frees the other on the way.
  std::unique_ptr<WriteBehind> writeBehind_;
  std::jthread releaseReplaced_;
};

// How a failed write names the output: "-" is standard output, as every
// program's own output is called when it fails.
std::string OutputNameInErrors(const RenderRequest& request);

// The writer of the request's type and settings on `fd`.
std::unique_ptr<SoundWriter> WriterFor(const RenderRequest& request, int fd, const SoundTags& tags);

}  // namespace melotar::cli
