#include "world/SongTitles.h"

#include "common/TunMarkers.h"

namespace melotar::world {

namespace {

// A title line holds no line end; any other byte stays as the world has it.
std::string OnOneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

std::string BoardName(const LineSource& source) {
  if (!source.boardTitle.empty()) return source.boardTitle;
  return "Board " + std::to_string(source.board);
}

}  // namespace

std::string SongName(const std::optional<LineSource>& source, std::string_view fallback) {
  std::string name;
  if (!source) {
    name = fallback;
  } else if (!source->statusElement) {
    name = BoardName(*source);
  } else if (!source->objectName.empty()) {
    name = BoardName(*source) + ": " + source->objectName;
  } else {
    name = BoardName(*source) + " (" + std::to_string(source->x) + "," + std::to_string(source->y) + ")";
  }
  name = OnOneLine(std::move(name));
  if (name.size() > tun::kMaxSongNameLength) name.resize(tun::kMaxSongNameLength);
  return name;
}

std::string SongTitleLines(const std::vector<PlacedLine>& placed, std::string_view fallback) {
  std::string lines;
  std::int64_t named = 0;
  for (const PlacedLine& line : placed) {
    if (line.line.song == named) continue;
    named = line.line.song;
    lines += tun::kSongTitleLine;
    lines += std::to_string(named);
    lines += ' ';
    lines += SongName(line.source, fallback);
    lines += tun::kLineEnd;
  }
  return lines;
}

}  // namespace melotar::world
