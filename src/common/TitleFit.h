#pragma once
// A song title of a world ("Board: object", or "WORLD: Board: object" in an
// archive) in a field of fixed width: the object's name says which song it
// is, so where the whole does not fit, the part before the object is cut.
#include <cstddef>
#include <string>
#include <string_view>

namespace melotar {

// The title in at most `width` characters: whole when it fits; else the
// part before the last ": " is cut to end in `cutMark` so that the object's
// name after it stays whole; an object's name too long for the field (or a
// title without ": ") is cut to the field with the mark in its last cell.
// A mark of 0 cuts without one: a TUN title line reads "~" as a blank.
std::string FitSongTitle(std::string_view title, std::size_t width, char cutMark = '~');

}  // namespace melotar
