/*
 * Three steps lead from a collection to its render jobs, each taking the numbers the one before
 * gave: the songs present, the songs to play, then a job for each. Song numbers are checked in the
 * middle step, so the last one builds a job for whatever number it is given.
 */
#include "melotar/render/RenderJobs.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "common/HelpLayout.h"
#include "melotar/render/SongTags.h"
#include "music/SongData.h"

namespace melotar {

std::vector<std::int32_t> SongsTheTranslatorFinds(const CollectionSource& collection, Translator translator,
                                                  const std::vector<IndexedSong>& indexed) {
  std::vector<std::int32_t> present;
  if (translator == Translator::Notedesk) {
    const std::unique_ptr<ByteSource> bytes = collection.openBytes();
    for (const int song : notedesk::SongNumbersInFile(*bytes)) present.push_back(song);
  } else {
    for (const IndexedSong& song : indexed) present.push_back(song.number);
  }
  return present;
}

std::vector<std::int32_t> SongsToRender(const std::vector<std::int32_t>& present,
                                        const std::vector<std::int32_t>& asked, const std::string& collectionName) {
  if (asked.empty()) {
    if (present.empty()) throw std::invalid_argument(collectionName + ": the collection has no songs");
    return present;
  }
  // The asked order and any repeats are kept: with songs 1, 2 and 3 present, asking for 3, 1, 3
  // gives 3, 1, 3. One unknown number refuses the whole request.
  for (const std::int32_t song : asked) {
    if (std::find(present.begin(), present.end(), song) == present.end()) {
      throw std::invalid_argument(collectionName + ": there is no song " + std::to_string(song) + " (" +
                                  Counted(static_cast<long long>(present.size()), "song", "songs") + ")");
    }
  }
  return asked;
}

std::vector<SongJob> SongJobsFor(const CollectionSource& collection, const CollectionPlayState& state,
                                 const std::vector<IndexedSong>& indexed, const std::vector<std::int32_t>& songs,
                                 Translator translator) {
  std::vector<SongJob> jobs;
  // The position matters for the rest: of three jobs the first two get `restAfter`, the last does
  // not.
  for (std::size_t i = 0; i < songs.size(); ++i) {
    SongJob job;
    job.song = songs[i];
    const auto found =
        std::find_if(indexed.begin(), indexed.end(), [&](const IndexedSong& s) { return s.number == job.song; });
    job.collection = collection;
    job.title = SongTitleOrFallback(state.library, job.song);
    // A song found by notedesk's rules may be absent from `indexed`; it still gets a job, with a
    // line count of 0.
    job.lineCount = found != indexed.end() ? found->lines : 0;
    if (translator != Translator::Notedesk) job.startLine = state.library.songStartLine(job.song);
    // Jukebox rests a half note before the next song.
    job.restAfter = i + 1 < songs.size();
    jobs.push_back(std::move(job));
  }
  return jobs;
}

}  // namespace melotar
