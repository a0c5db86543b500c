#pragma once
// Names for the songs of a world, in the form a user gives them in jukebox:
// each song is named by the board and object of its first line, "Board:
// object", or "Board (x,y)" for an object without a name, cut to the length
// jukebox's naming prompt takes.
#include <string>
#include <string_view>
#include <vector>

#include "world/Provenance.h"

namespace melotar::world {

// A name from a world as a title line may hold it: control bytes as blanks,
// and no marker the players' readers would take for another kind of line.
std::string TitleText(std::string_view text);

// The name of a song whose first line comes from `source`; `fallback` names
// a song whose line lies in no board read.
std::string SongName(const std::optional<LineSource>& source, std::string_view fallback);

// One "; $SONG TITLE n name" line (CR LF ended) per song of the placed lines,
// in song order.
std::string SongTitleLines(const std::vector<PlacedLine>& placed, std::string_view fallback);

}  // namespace melotar::world
