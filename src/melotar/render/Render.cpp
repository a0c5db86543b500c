#include "melotar/render/Render.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "common/HelpLayout.h"
#include "melotar/render/MidiRender.h"
#include "melotar/render/RenderOutput.h"
#include "melotar/render/SongJob.h"
#include "melotar/render/SongTags.h"
#include "music/SongData.h"
#include "music/SongNavigation.h"
#include "platform/TextFile.h"

namespace melotar::cli {
namespace {

float GainOf(const RenderRequest& request) { return static_cast<float>(request.volumePercent) / 100.0f; }

JobSound SoundOf(const RenderRequest& request) {
  return JobSound{request.translator, request.sampleRate, GainOf(request)};
}

}  // namespace

std::vector<std::int32_t> SongsTheTranslatorFinds(const RenderRequest& request,
                                                  const std::vector<IndexedSong>& indexed) {
  std::vector<std::int32_t> present;
  if (request.translator == Translator::Studio) {
    FileBytes collection(request.collectionPath);
    for (const int song : studio::SongNumbersInFile(collection)) present.push_back(song);
  } else {
    for (const IndexedSong& song : indexed) present.push_back(song.number);
  }
  return present;
}

std::vector<std::int32_t> SongsToRender(const std::vector<std::int32_t>& present, const RenderRequest& request) {
  if (request.songs.empty()) {
    if (present.empty()) throw std::invalid_argument(request.collectionPath + ": the collection has no songs");
    return present;
  }
  for (const std::int32_t song : request.songs) {
    if (std::find(present.begin(), present.end(), song) == present.end()) {
      throw std::invalid_argument(request.collectionPath + ": there is no song " + std::to_string(song) + " (" +
                                  Counted(static_cast<long long>(present.size()), "song", "songs") + ")");
    }
  }
  return request.songs;
}

RenderReport RenderSongs(const RenderRequest& request, const RenderProgress& progress) {
  OutputTypeFor(request.output, request.type);  // a bad name is refused before any work
  CollectionPlayState state;
  const std::vector<IndexedSong> indexed = LoadCollectionAsJukebox(state, request.collectionPath);
  const std::vector<std::int32_t> present = SongsTheTranslatorFinds(request, indexed);
  RenderReport report;
  report.songs = SongsToRender(present, request);
  RefuseOwnInput(request.collectionPath, request.output);

  std::int64_t totalLines = 0;
  for (const std::int32_t song : report.songs) {
    const auto found =
        std::find_if(indexed.begin(), indexed.end(), [&](const IndexedSong& s) { return s.number == song; });
    totalLines += found != indexed.end() ? found->lines : 0;
  }
  const auto loadJob = [&](std::size_t i) {
    SongJob job;
    job.song = report.songs[i];
    // Every translator reads the song from the file as it plays; notedesk's
    // finds it by its own rules, the line count is jukebox's for the progress.
    const auto found =
        std::find_if(indexed.begin(), indexed.end(), [&](const IndexedSong& s) { return s.number == job.song; });
    job.collectionPath = request.collectionPath;
    job.title = SongTitleOrFallback(state.library, job.song);
    job.lineCount = found != indexed.end() ? found->lines : 0;
    if (request.translator != Translator::Studio) job.startLine = state.library.songStartLine(job.song);
    // Jukebox rests a half note before the next song.
    job.restAfter = i + 1 < report.songs.size();
    return job;
  };

  std::int64_t linesDone = 0;
  const auto jobWritten = [&](const SongJob& job) {
    linesDone += job.linesToPlay();
    if (progress) progress(std::min(linesDone, totalLines), totalLines);
  };
  std::vector<SongJob> jobs;
  for (std::size_t i = 0; i < report.songs.size(); ++i) jobs.push_back(loadJob(i));
  if (OutputTypeFor(request.output, request.type) == OutputType::Midi) {
    report.seconds = WriteMidi(jobs, request, jobWritten);
    return report;
  }
  RenderTarget target(request);
  const std::unique_ptr<SoundWriter> writer =
      WriterFor(request, target.descriptor(), TagsForSongs(state.library, report.songs));
  // The songs render one after another on this thread, straight into the
  // writer, which encodes on it too. Songs rendered side by side (and FLAC
  // encoded on several threads) took 0.03 s instead of 0.05 s to WAV and
  // 0.06 s instead of 0.18 s to FLAC on the largest real world we have
  // (101 songs, 3:20 of sound, 15 cores), at 45 MB instead of 16 MB, and
  // needed a second way of writing that had to give the same bytes.
  JobCollection collection;
  for (const SongJob& job : jobs) {
    RenderJobSamples(job, SoundOf(request), collection,
                     [&](std::span<const std::int16_t> samples) { writer->write(samples); });
    jobWritten(job);
  }
  writer->finish();
  if (request.beforeCommit) request.beforeCommit();
  target.commit();
  report.frames = writer->frames();
  report.seconds = static_cast<double>(report.frames) / request.sampleRate;
  return report;
}

RenderReport RenderLine(std::string_view musicLine, const RenderRequest& request) {
  SongJob job;
  job.lines.emplace_back(musicLine);
  if (OutputTypeFor(request.output, request.type) == OutputType::Midi) {
    RenderReport report;
    report.seconds = WriteMidi({job}, request, {});
    return report;
  }
  RenderTarget target(request);
  SoundTags tags;
  tags.software = kSoftwareName;
  const std::unique_ptr<SoundWriter> writer = WriterFor(request, target.descriptor(), tags);
  JobCollection collection;
  RenderJobSamples(job, SoundOf(request), collection,
                   [&](std::span<const std::int16_t> samples) { writer->write(samples); });
  writer->finish();
  if (request.beforeCommit) request.beforeCommit();
  target.commit();
  RenderReport report;
  report.frames = writer->frames();
  report.seconds = static_cast<double>(report.frames) / request.sampleRate;
  return report;
}

std::vector<std::int16_t> RenderZztSamples(std::span<const zzt::SpeakerSegment> segments, int sampleRate) {
  std::vector<std::int16_t> samples;
  ZztSampleRenderer renderer(sampleRate, [&](std::span<const std::int16_t> block) {
    samples.insert(samples.end(), block.begin(), block.end());
  });
  for (const zzt::SpeakerSegment& segment : segments) renderer.add(segment);
  renderer.finish();
  return samples;
}

}  // namespace melotar::cli
