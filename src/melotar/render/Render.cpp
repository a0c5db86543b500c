#include "melotar/render/Render.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "common/HelpLayout.h"
#include "melotar/render/MidiRender.h"
#include "melotar/render/RenderInPlace.h"
#include "melotar/render/RenderOutput.h"
#include "melotar/render/RenderPipeline.h"
#include "melotar/render/SongJob.h"
#include "melotar/render/SongTags.h"
#include "music/SongData.h"
#include "music/SongNavigation.h"
#include "platform/ProcessorCount.h"
#include "platform/TextFile.h"

namespace melotar::cli {
namespace {

float GainOf(const RenderRequest& request) { return static_cast<float>(request.volumePercent) / 100.0f; }

JobSound SoundOf(const RenderRequest& request) {
  return JobSound{request.translator, request.sampleRate, GainOf(request)};
}

unsigned RenderThreads(const RenderRequest& request) {
  return request.threads != 0 ? request.threads : UsableProcessorCount();
}

// The jobs written by their workers at their places in `placed`. False, with
// nothing placed kept, where a song renders to another length than its
// timeline gives: the caller then writes them in order.
bool RenderedInPlace(const std::vector<SongJob>& jobs, const JobSound& sound, unsigned threads,
                     PlacedSampleWriter& placed, RenderTarget& target,
                     const std::function<void(const SongJob&)>& jobWritten) {
  try {
    const std::int64_t frames = RenderJobsInPlace(
        jobs, sound, threads,
        [&](std::int64_t firstFrame, std::span<const std::int16_t> samples) { placed.writeAt(firstFrame, samples); },
        [&](std::int64_t frames) { target.completeUpTo(placed.fileOffsetOf(frames)); }, jobWritten);
    placed.placedAll(frames);
    return true;
  } catch (const SongLengthMismatch&) {
    placed.discardPlaced();
    return false;
  }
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
  const unsigned threads = RenderThreads(request);
  // Songs side by side go straight to their places where the output takes
  // that; a single song streams through the pipeline, which overlaps its
  // writing with its rendering.
  PlacedSampleWriter* placed = target.isFile() ? writer->placed() : nullptr;
  bool rendered = false;
  if (placed != nullptr && threads > 1 && jobs.size() > 1) {
    rendered = RenderedInPlace(jobs, SoundOf(request), threads, *placed, target, jobWritten);
    if (!rendered) linesDone = 0;
  }
  if (!rendered) {
    RenderJobsInOrder(
        jobs, SoundOf(request), threads,
        [&](std::span<const std::int16_t> samples) {
          writer->write(samples);
          target.wrote(samples.size_bytes());
        },
        jobWritten,
        OutputTypeFor(request.output, request.type) == OutputType::Wav ? kRenderAheadMemoryBytes
                                                                       : kRenderAheadOfEncoderBytes);
  }
  writer->finish();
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
