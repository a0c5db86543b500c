// The library's one write: a song-title line appended to the file being
// played, and the read position kept.
#include <cerrno>
#include <filesystem>
#include <span>

#include "common/LineEnds.h"
#include "common/RunTimeError.h"
#include "music/SongLibrary.h"

namespace melotar {

void SongLibrary::AppendSongTitle(std::int32_t songNumber, std::string_view name) {
  if (!file_.isOpen()) throw RunTimeError(err::kBadFileNameOrNumber, "AppendSongTitle");
  std::int32_t rememberedLine = lineCounter_;
  // A line being read in pieces goes on from where it was.
  const bool wasInLine = inLine_;
  const std::int64_t rememberedOffset = readOffset();

  // Without blocking: a FIFO put in the file's place must not hold the
  // player up; it, and any other file now under the name, is not the file
  // being played.
  OpenedRegularFile out = OpenRegularFile(absolutePath_.string(), FileAccess::Append);
  if (out.notRegular || (!out.handle.isOpen() && out.errnoValue == ENXIO)) throw NotTheFilePlaying();
  if (!out.handle.isOpen()) throwFromErrno(out.errnoValue, fileName_);
  if (out.status.identity != file_.status(fileName_).identity) throw NotTheFilePlaying();
  const std::uint64_t oldSize = out.status.sizeBytes;

  // A file whose last line has no line end would otherwise have the title
  // glued to that line.
  std::string record;
  bool addsLineEnd = false;
  if (oldSize > 0) {
    char last = 0;
    addsLineEnd = file_.readAt(oldSize - 1, std::span<char>(&last, 1), fileName_) == 1 && !IsLineEndByte(last);
    if (addsLineEnd) record += tun::kLineEnd;
  }
  record += tun::SongTitleLine(songNumber, name);

  try {
    out.handle.writeAll(record, fileName_);
    out.handle.close(fileName_);
  } catch (const RunTimeError&) {
    // Take back a partial line so the file stays as it was.
    std::error_code ignored;
    std::filesystem::resize_file(absolutePath_, oldSize, ignored);
    throw;
  }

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
