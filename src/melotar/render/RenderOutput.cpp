/*
 * Settles where the rendered samples go and builds the writer for that place. The constructor
 * leaves either `file_` set, or `stream_` open, or neither, which means standard output;
 * descriptor() and commit() read the choice back from that state.
 */
#include "melotar/render/RenderOutput.h"

#include "common/RunTimeError.h"
#include "melotar/ErrorText.h"
#include "platform/StandardStreams.h"

namespace melotar {

RenderTarget::RenderTarget(const RenderRequest& request) {
  if (request.output == "-") {
    if (IsTerminal(StandardStream::Output))
      throw Refusal("-: standard output is a terminal (redirect it, or pipe it into a player)");
    return;
  }
  // A device, FIFO or pipe is written straight through, as standard output.
  stream_ = OpenStreamTarget(request.output.string());
  if (stream_.isTerminal) throw Refusal(request.output.string() + ": is a terminal (name a file, or a player's pipe)");
  // With no stream opened, the name is taken as a file's; `force` counts only here.
  if (!stream_.handle.isOpen()) file_ = std::make_unique<OutputFile>(request.output, request.force);
}

int RenderTarget::descriptor() const {
  if (file_) return file_->descriptor();
  return stream_.handle.isOpen() ? stream_.handle.descriptor() : DescriptorOf(StandardStream::Output);
}

void RenderTarget::commit() {
  // A stream has already received its samples under its own name, so there is nothing to do for
  // it.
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
  return MakeSoundWriter(OutputTypeFor(request.output, request.type), fd, settings, OutputNameInErrors(request));
}

}  // namespace melotar
