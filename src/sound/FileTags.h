#pragma once
// The tags of a finished sound file, written by TagLib: MP3 gets an ID3v2.4
// tag (UTF-8 title, album, track/total, software) and an ID3v1 tag (Latin-1,
// characters it cannot hold as "?"); FLAC, Ogg Vorbis and Opus get Vorbis
// comments. For an MP3 stream on a pipe, where nothing can be inserted
// afterwards, the same two ID3 tags as bytes to write before the first frame
// and after the last.
#include <string>

#include "sound/SoundEncoder.h"

namespace melotar {

// Writes `tags` into the complete file open at `fd` (read and write; the
// descriptor stays open). `name` names it in errors. Throws RunTimeError.
void WriteFileTags(int fd, EncodedFormat format, const SoundTags& tags, const std::string& name);

// The ID3v2.4 tag that goes first in an MP3 stream, and the 128-byte ID3v1
// tag that goes last; empty when there is nothing to tag.
std::string Id3v2TagBytes(const SoundTags& tags);
std::string Id3v1TagBytes(const SoundTags& tags);

}  // namespace melotar
