#pragma once
// The file names `render --split` makes from a template such as
// 'mp3/{album}/{n} {title}.mp3': each field stands for a text of the song,
// made portable (PortableFileName), so that no name the template makes
// leaves the folder it starts in or fails on a FAT stick. Folders of the
// template that hold no field stay as given.
#include <cstdint>
#include <string>

namespace melotar {

// What a song gives the template.
struct SplitFields {
  std::string album;  // {album}: the collection's or the world's title
  std::string world;  // {world}: the input file's name without its extension
  std::int32_t number = 0;
  int numberWidth = 1;  // {n}: the song number, zero-padded to this many digits
  std::string title;    // {title}: the song's title
};

// Whether a template names a file per song: it holds "{n}" or "{title}".
bool NamesEverySong(const std::string& pattern);

// The output name for one song. Each part of the name between slashes that
// holds a field is one portable file name of at most 255 bytes; the title is
// cut to leave room for the rest of its part.
std::string SplitOutputName(const std::string& pattern, const SplitFields& fields);

}  // namespace melotar
