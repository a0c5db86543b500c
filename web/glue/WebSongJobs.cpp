#include "WebSongJobs.h"

#include <algorithm>

#include "melotar/render/SongTags.h"
#include "melotar/render/SoundWriter.h"
#include "music/SongNavigation.h"

namespace melotar::web {

cli::Translator TranslatorOf(const std::string& name) {
  return cli::TranslatorNamed(name).value_or(cli::Translator::Jukebox);
}

std::vector<cli::SongJob> SongJobsOf(const std::string& collectionPath, const std::vector<std::int32_t>& songs,
                                     cli::Translator translator) {
  CollectionPlayState state;
  const std::vector<cli::IndexedSong> indexed = cli::LoadCollectionAsJukebox(state, collectionPath);
  std::vector<cli::SongJob> jobs;
  for (std::size_t i = 0; i < songs.size(); ++i) {
    cli::SongJob job;
    job.song = songs[i];
    const auto found =
        std::find_if(indexed.begin(), indexed.end(), [&](const cli::IndexedSong& s) { return s.number == job.song; });
    job.collectionPath = collectionPath;
    job.title = cli::SongTitleOrFallback(state.library, job.song);
    job.lineCount = found != indexed.end() ? found->lines : 0;
    if (translator != cli::Translator::Studio) job.startLine = state.library.songStartLine(job.song);
    job.restAfter = i + 1 < songs.size();
    jobs.push_back(std::move(job));
  }
  return jobs;
}

std::string RenderWavFile(const std::string& collectionPath, const std::vector<std::int32_t>& songs,
                          const cli::JobSound& sound) {
  std::string samples;
  cli::JobCollection collection;
  for (const cli::SongJob& job : SongJobsOf(collectionPath, songs, sound.translator)) {
    cli::RenderJobSamples(job, sound, collection, [&](std::span<const std::int16_t> block) {
      // WAV samples are little-endian, as the machine's own are here.
      samples.append(reinterpret_cast<const char*>(block.data()), block.size_bytes());
    });
  }
  CollectionPlayState state;
  cli::LoadCollectionAsJukebox(state, collectionPath);
  return cli::WavHeader(samples.size(), sound.sampleRate, cli::TagsForSongs(state.library, songs)) + samples;
}

}  // namespace melotar::web
