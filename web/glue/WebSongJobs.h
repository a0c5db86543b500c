#pragma once
// The jobs of a render of songs of a collection, made as melotar render makes
// them, and their samples through its render path.
#include <cstdint>
#include <string>
#include <vector>

#include "melotar/SongPlayback.h"
#include "melotar/render/SongJob.h"

namespace melotar::web {

cli::Translator TranslatorOf(const std::string& name);

// One job per song, in order: read from the collection as they play, with
// jukebox's rest between songs.
std::vector<cli::SongJob> SongJobsOf(const std::string& collectionPath, const std::vector<std::int32_t>& songs,
                                     cli::Translator translator);

// A WAV file of the songs: the header melotar render writes (with its tags)
// and the samples of its render path.
std::string RenderWavFile(const std::string& collectionPath, const std::vector<std::int32_t>& songs,
                          const cli::JobSound& sound);

}  // namespace melotar::web
