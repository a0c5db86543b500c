#include "melotar/render/Render.h"

#include <algorithm>
#include <memory>

#include "melotar/render/MidiRender.h"
#include "melotar/render/RenderOutput.h"
#include "melotar/render/SongJob.h"
#include "melotar/render/SongTags.h"
#include "music/SongNavigation.h"

namespace melotar {
namespace {

float GainOf(const RenderRequest& request) { return static_cast<float>(request.volumePercent) / 100.0f; }

JobSound SoundOf(const RenderRequest& request) {
  return JobSound{request.translator, request.sampleRate, GainOf(request)};
}

}  // namespace

RenderReport RenderSongs(const RenderRequest& request, const RenderProgress& progress) {
  OutputTypeFor(request.output, request.type);  // a bad name is refused before any work
  CollectionPlayState state;
  const std::vector<IndexedSong> indexed = LoadCollectionAsJukebox(state, request.collection);
  const std::vector<std::int32_t> present = SongsTheTranslatorFinds(request.collection, request.translator, indexed);
  RenderReport report;
  report.songs = SongsToRender(present, request.songs, request.collection.name());
  if (request.collection.isFile()) RefuseOwnInput(request.collection.name(), request.output);

  std::int64_t totalLines = 0;
  for (const std::int32_t song : report.songs) {
    const auto found =
        std::find_if(indexed.begin(), indexed.end(), [&](const IndexedSong& s) { return s.number == song; });
    totalLines += found != indexed.end() ? found->lines : 0;
  }
  std::int64_t linesDone = 0;
  const auto jobWritten = [&](const SongJob& job) {
    linesDone += job.linesToPlay();
    if (progress) progress(std::min(linesDone, totalLines), totalLines);
  };
  const std::vector<SongJob> jobs = SongJobsFor(request.collection, state, indexed, report.songs, request.translator);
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

}  // namespace melotar
