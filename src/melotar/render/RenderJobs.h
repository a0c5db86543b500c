#pragma once
// What a render of a collection plays, worked out before any sound is made:
// the songs the translator finds, the ones asked for, and one job per song.
// No output is written here, so a page can build its jobs as render does.
#include <cstdint>
#include <string>
#include <vector>

#include "melotar/InputFile.h"
#include "melotar/SongPlayback.h"
#include "melotar/render/SongJob.h"

namespace melotar {

// The songs of the collection, in file order, as the translator finds them:
// notedesk's by its own rules, the others by jukebox's index.
std::vector<std::int32_t> SongsTheTranslatorFinds(const CollectionSource& collection, Translator translator,
                                                  const std::vector<IndexedSong>& indexed);

// The song numbers a render plays, in order: the ones asked for (each must
// exist, else std::invalid_argument naming the collection), else every song
// present (none is std::invalid_argument too).
std::vector<std::int32_t> SongsToRender(const std::vector<std::int32_t>& present,
                                        const std::vector<std::int32_t>& asked, const std::string& collectionName);

// One job per song, in order, each read from the collection as it plays
// (notedesk's translator finds its song by its own rules; the line count is
// jukebox's, for the progress), with jukebox's rest between songs. `state`
// and `indexed` are the collection as LoadCollectionAsJukebox read it.
std::vector<SongJob> SongJobsFor(const CollectionSource& collection, const CollectionPlayState& state,
                                 const std::vector<IndexedSong>& indexed, const std::vector<std::int32_t>& songs,
                                 Translator translator);

}  // namespace melotar
