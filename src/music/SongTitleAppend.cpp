// The library's one write: a song-title line appended to the collection
// being played, and the read position kept.
#include <span>

#include "common/LineEnds.h"
#include "common/RunTimeError.h"
#include "music/SongLibrary.h"

namespace melotar {

void SongLibrary::AppendSongTitle(std::int32_t songNumber, std::string_view name) {
  if (!collection_) throw RunTimeError(err::kBadFileNameOrNumber, "AppendSongTitle");
  std::int32_t rememberedLine = lineCounter_;
  // A line being read in pieces goes on from where it was.
  const bool wasInLine = inLine_;
  const std::int64_t rememberedOffset = readOffset();

  const std::unique_ptr<ByteAppend> out = collection_->beginAppend();
  if (!out) throw NotTheFilePlaying();
  const std::uint64_t oldSize = out->sizeBytes();

  // A file whose last line has no line end would otherwise have the title
  // glued to that line.
  std::string record;
  bool addsLineEnd = false;
  if (oldSize > 0) {
    char last = 0;
    addsLineEnd = collection_->readAt(oldSize - 1, std::span<char>(&last, 1)) == 1 && !IsLineEndByte(last);
    if (addsLineEnd) record += tun::kLineEnd;
  }
  record += tun::SongTitleLine(songNumber, name);

  out->write(record);

  // With a line end added before the title, the old end of the file no longer
  // starts a line; it is found again by reading.
  while (addsLineEnd && lineStarts_.size() > 1 && lineStarts_.back().offset >= static_cast<std::int64_t>(oldSize))
    lineStarts_.pop_back();
  // The cached bytes end at the old end of the file; read the rest afresh.
  bufferOffset_ += static_cast<std::int64_t>(bufferPos_);
  bufferPos_ = bufferEnd_ = 0;
  if (wasInLine) {
    seekTo(rememberedOffset);
  } else {
    GotoLine(rememberedLine);
  }
  setSongTitle(songNumber, std::string(name));
}

}  // namespace melotar
