#include "melotar/render/RenderOutput.h"

#include "common/RunTimeError.h"
#include "melotar/ErrorText.h"
#include "platform/StandardStreams.h"

namespace melotar::cli {

RenderTarget::RenderTarget(const RenderRequest& request) {
  if (request.output != "-") {
    file_ = std::make_unique<OutputFile>(request.output, request.force);
  } else if (IsTerminal(StandardStream::Output)) {
    throw Refusal("-: standard output is a terminal (redirect it, or pipe it into a player)");
  }
}

int RenderTarget::descriptor() const { return file_ ? file_->descriptor() : DescriptorOf(StandardStream::Output); }

void RenderTarget::commit() {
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

}  // namespace melotar::cli
