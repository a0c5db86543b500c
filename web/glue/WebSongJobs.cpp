#include "WebSongJobs.h"

#include "melotar/render/RenderJobs.h"
#include "melotar/render/SongTags.h"
#include "melotar/render/SoundWriter.h"
#include "music/SongNavigation.h"

namespace melotar::web {

cli::Translator TranslatorOf(const std::string& name) {
  return cli::TranslatorNamed(name).value_or(cli::Translator::Jukebox);
}

std::vector<cli::SongJob> SongJobsOf(const cli::CollectionSource& collection, const std::vector<std::int32_t>& songs,
                                     cli::Translator translator) {
  CollectionPlayState state;
  const std::vector<cli::IndexedSong> indexed = cli::LoadCollectionAsJukebox(state, collection);
  return cli::SongJobsFor(collection, state, indexed, songs, translator);
}

std::vector<std::int32_t> SongsTheTranslatorPlays(const cli::CollectionSource& collection, cli::Translator translator) {
  CollectionPlayState state;
  const std::vector<cli::IndexedSong> indexed = cli::LoadCollectionAsJukebox(state, collection);
  return cli::SongsTheTranslatorFinds(collection, translator, indexed);
}

std::string RenderWavFile(const cli::CollectionSource& collection, const std::vector<std::int32_t>& songs,
                          const cli::JobSound& sound) {
  CollectionPlayState state;
  const std::vector<cli::IndexedSong> indexed = cli::LoadCollectionAsJukebox(state, collection);
  std::string samples;
  cli::JobCollection reader;
  for (const cli::SongJob& job : cli::SongJobsFor(collection, state, indexed, songs, sound.translator)) {
    cli::RenderJobSamples(job, sound, reader, [&](std::span<const std::int16_t> block) {
      // WAV samples are little-endian, as the machine's own are here.
      samples.append(reinterpret_cast<const char*>(block.data()), block.size_bytes());
    });
  }
  return cli::WavHeader(samples.size(), sound.sampleRate, cli::TagsForSongs(state.library, songs)) + samples;
}

}  // namespace melotar::web
