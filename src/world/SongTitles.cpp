#include "world/SongTitles.h"

#include "common/AsciiText.h"
#include "common/TitleFit.h"
#include "common/TunMarkers.h"

namespace melotar::world {

namespace {

std::string BoardName(const LineSource& source) {
  if (!source.boardTitle.empty()) return std::string(source.boardTitle);
  return "Board " + std::to_string(source.board);
}

}  // namespace

std::string TitleText(std::string_view text) {
  // A title line holds no line end, and no control byte reaches a screen or
  // a terminal through it; code page 437 letters stay as the world has them.
  std::string shown = ReplaceAsciiControls(text, ' ');
  // A marker in a name would be read back as another kind of line: its "$"
  // becomes a blank ("$TITLE x" reads " TITLE x").
  return tun::BlankMarkers(std::move(shown));
}

std::string SongName(const std::optional<LineSource>& source, std::string_view fallback) {
  std::string name;
  if (!source) {
    name = fallback;
  } else if (!source->statusElement) {
    name = BoardName(*source);
  } else if (!source->objectName.empty()) {
    name = BoardName(*source) + ": " + std::string(source->objectName);
  } else {
    name = BoardName(*source) + " (" + std::to_string(source->x) + "," + std::to_string(source->y) + ")";
  }
  // A name too long for a title line keeps its object whole, the board's
  // part cut instead (without a mark, which the line would read as a blank).
  return FitSongTitle(TitleText(name), tun::kMaxSongNameLength, /*cutMark=*/0);
}

std::string SongTitleLines(const std::vector<PlacedLine>& placed, std::string_view fallback) {
  std::string lines;
  std::int64_t named = 0;
  for (const PlacedLine& line : placed) {
    if (line.line.song == named) continue;
    named = line.line.song;
    lines += tun::SongTitleLine(named, SongName(line.source, fallback));
  }
  return lines;
}

}  // namespace melotar::world
