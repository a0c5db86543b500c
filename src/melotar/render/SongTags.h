#pragma once
// What a rendered file says about itself: the song's title, the collection
// title as album, the track number and the program, and the file names that
// `render --split` makes from a song's number and title.
#include <cstdint>
#include <string>
#include <vector>

#include "music/SongLibrary.h"
#include "sound/SoundEncoder.h"

namespace melotar::cli {

inline constexpr char kSoftwareName[] = "Melotar";

// A song's title in UTF-8, trimmed; where it has none, the collection's
// title and the song number ("Classics 3"), or "Song 3" without either.
std::string SongTitleOrFallback(const SongLibrary& library, std::int32_t song);

// Tags for a file holding `songs` of the loaded collection: one song gets
// its title and track number, several the collection title.
SoundTags TagsForSongs(const SongLibrary& library, const std::vector<std::int32_t>& songs);

// A title made safe as one file name: no "/", no control bytes, no leading
// "." or "-", not longer than `mostBytes` (cut between UTF-8 sequences);
// "_" stands in for what is left out.
std::string SafeFileName(const std::string& title, std::size_t mostBytes);

// The output name for one song of a split render: `pattern` with "{n}" as
// the song number, zero-padded to `numberWidth` digits, and "{title}" as its
// safe title. The title is cut so the file name stays within 255 bytes.
std::string SplitOutputName(const std::string& pattern, std::int32_t song, int numberWidth, const std::string& title);

// Whether a pattern names a file per song: it holds "{n}" or "{title}".
bool NamesEverySong(const std::string& pattern);

}  // namespace melotar::cli
