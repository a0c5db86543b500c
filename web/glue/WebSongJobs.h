#pragma once
// The jobs of a render of songs of a collection, made by melotar render's own
// job building, and their samples through its render path.
#include <cstdint>
#include <string>
#include <vector>

#include "melotar/InputFile.h"
#include "melotar/SongPlayback.h"
#include "melotar/render/SongJob.h"

namespace melotar::web {

melotar::Translator TranslatorOf(const std::string& name);

// One job per song, in order, as melotar render makes them.
std::vector<melotar::SongJob> SongJobsOf(const melotar::CollectionSource& collection,
                                         const std::vector<std::int32_t>& songs, melotar::Translator translator);

// The song numbers the translator plays, in the order it finds them.
std::vector<std::int32_t> SongsTheTranslatorPlays(const melotar::CollectionSource& collection,
                                                  melotar::Translator translator);

// A WAV file of the songs: the header melotar render writes (with its tags)
// and the samples of its render path.
std::string RenderWavFile(const melotar::CollectionSource& collection, const std::vector<std::int32_t>& songs,
                          const melotar::JobSound& sound);

}  // namespace melotar::web
