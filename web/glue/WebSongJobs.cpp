/*
 * Turns song numbers of a collection into render jobs, a list of playable songs or a whole WAV
 * file in memory. Each of these first loads the collection as jukebox into a fresh play state,
 * whatever the translator, and hands the resulting index to the shared render code. Nothing is
 * kept between calls, so each one loads again.
 */
#include "WebSongJobs.h"

#include "melotar/render/RenderJobs.h"
#include "melotar/render/SongTags.h"
#include "melotar/render/SoundWriter.h"
#include "music/SongNavigation.h"

namespace melotar::web {

melotar::Translator TranslatorOf(const std::string& name) {
  // An unknown name gives jukebox instead of an error.
  return melotar::TranslatorNamed(name).value_or(melotar::Translator::Jukebox);
}

std::vector<melotar::SongJob> SongJobsOf(const melotar::CollectionSource& collection,
                                         const std::vector<std::int32_t>& songs, melotar::Translator translator) {
  CollectionPlayState state;
  const std::vector<melotar::IndexedSong> indexed = melotar::LoadCollectionAsJukebox(state, collection);
  return melotar::SongJobsFor(collection, state, indexed, songs, translator);
}

std::vector<std::int32_t> SongsTheTranslatorPlays(const melotar::CollectionSource& collection,
                                                  melotar::Translator translator) {
  CollectionPlayState state;
  const std::vector<melotar::IndexedSong> indexed = melotar::LoadCollectionAsJukebox(state, collection);
  return melotar::SongsTheTranslatorFinds(collection, translator, indexed);
}

std::string RenderWavFile(const melotar::CollectionSource& collection, const std::vector<std::int32_t>& songs,
                          const melotar::JobSound& sound) {
  CollectionPlayState state;
  const std::vector<melotar::IndexedSong> indexed = melotar::LoadCollectionAsJukebox(state, collection);
  std::string samples;
  melotar::JobCollection reader;
  for (const melotar::SongJob& job : melotar::SongJobsFor(collection, state, indexed, songs, sound.translator)) {
    // Blocks are appended in job order, so the songs run on in one stream.
    melotar::RenderJobSamples(job, sound, reader, [&](std::span<const std::int16_t> block) {
      // WAV samples are little-endian, as the machine's own are here.
      samples.append(reinterpret_cast<const char*>(block.data()), block.size_bytes());
    });
  }
  // The header comes last because it needs the data length, in bytes: 1000 samples count as 2000.
  return melotar::WavHeader(samples.size(), sound.sampleRate, melotar::TagsForSongs(state.library, songs)) + samples;
}

}  // namespace melotar::web
