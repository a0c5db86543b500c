#include "melotar/render/RenderOutput.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/RunTimeError.h"
#include "melotar/ErrorText.h"
#include "platform/ProcessorCount.h"
#include "platform/StandardStreams.h"
#include "platform/WriteAll.h"

namespace melotar::cli {

RenderTarget::RenderTarget(const RenderRequest& request) {
  if (request.output != "-") {
    file_ = std::make_unique<OutputFile>(request.output, request.force);
    // Only a rename that replaces a name writes the new file out on the way
    // (so that a crash cannot leave neither file); renaming onto a new name
    // costs nothing, and writing out meanwhile would only slow the writes.
    std::error_code unknown;
    if (request.force && std::filesystem::exists(std::filesystem::symlink_status(request.output, unknown))) {
      writeBehind_ = std::make_unique<WriteBehind>(file_->descriptor());
      releaseReplaced_ = std::jthread([path = request.output] { ReleaseCachedPages(path.c_str()); });
    }
  } else if (IsTerminal(StandardStream::Output)) {
    throw Refusal("-: standard output is a terminal (redirect it, or pipe it into a player)");
  }
}

int RenderTarget::descriptor() const { return file_ ? file_->descriptor() : DescriptorOf(StandardStream::Output); }

void RenderTarget::wrote(std::size_t bytes) {
  if (writeBehind_) writeBehind_->wrote(bytes);
}

void RenderTarget::completeUpTo(std::uint64_t end) {
  if (writeBehind_) writeBehind_->completeUpTo(end);
}

void RenderTarget::commit() {
  writeBehind_.reset();
  if (releaseReplaced_.joinable()) releaseReplaced_.join();
  if (file_) file_->commit();
}

std::string OutputNameInErrors(const RenderRequest& request) {
  return request.output == "-" ? "standard output" : request.output.string();
}

std::unique_ptr<SoundWriter> WriterFor(const RenderRequest& request, int fd, const SoundTags& tags) {
  SoundWriterSettings settings;
  settings.sampleRate = request.sampleRate;
  settings.tags = tags;
  settings.quality = request.quality;
  // FLAC's encoding threads: more than the usable cores would only hold
  // more chunks in memory.
  const unsigned cores = UsableProcessorCount();
  settings.threads = request.threads != 0 ? std::min(request.threads, cores) : cores;
  return MakeSoundWriter(OutputTypeFor(request.output, request.type), fd, settings, OutputNameInErrors(request));
}

}  // namespace melotar::cli
