#include "melotar/Render.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

#include "common/AsciiText.h"
#include "common/QueuedToneOutput.h"
#include "common/RunTimeError.h"
#include "melotar/ErrorText.h"
#include "melotar/MidiExport.h"
#include "melotar/OutputFile.h"
#include "melotar/SongTags.h"
#include "music/Drums.h"
#include "music/SongData.h"
#include "music/SongLibrary.h"
#include "music/SongNavigation.h"
#include "platform/ProcessorCount.h"
#include "platform/StandardStreams.h"
#include "platform/TemporaryFolder.h"
#include "platform/VirtualClockSpeaker.h"
#include "platform/WriteAll.h"

namespace melotar::cli {
namespace {

// One song's part of a render: its lines, read in the order of the file, and
// whether jukebox's rest before the next song follows.
struct SongJob {
  std::int32_t song = 0;
  std::string title;  // UTF-8, for a MIDI track's name
  std::vector<std::string> lines;
  // Songs of a collection are read from it as they play, so no line is held
  // whole: for jukebox's translator and the game's lineCount lines from
  // startLine, for notedesk's song `song` as notedesk finds it.
  std::string collectionPath;
  std::int32_t startLine = 0;
  std::int32_t lineCount = 0;
  bool restAfter = false;

  std::int64_t linesToPlay() const {
    return collectionPath.empty() ? static_cast<std::int64_t>(lines.size()) : lineCount;
  }
};

// The job's lines through notedesk's or jukebox's translator into the tone
// output, and jukebox's rest after a song that has one.
void PlayJobThroughTranslator(const SongJob& job, Translator translator, ToneOutput& tone) {
  if (translator == Translator::Studio) {
    for (const std::string& line : job.lines) PlayLineAsStudio(tone, line);
    if (!job.collectionPath.empty()) PlayStudioSongInPieces(tone, job.collectionPath, job.song);
  } else {
    TranslatorState state;
    LoadDrumTable(state.drumTable);
    for (const std::string& line : job.lines) PlayLineAsJukebox(state, tone, line);
    if (!job.collectionPath.empty() && job.lineCount > 0) {
      // A library of the job's own, so that songs on other threads read apart.
      SongLibrary library;
      library.OpenLibrary(job.collectionPath);
      library.GotoLine(job.startLine);
      for (std::int32_t line = 0; line < job.lineCount; ++line) PlayLineAsJukebox(state, tone, library);
    }
    if (job.restAfter) tone.playMusic(kSongGapRest);
  }
}

// The game's notes of the job's lines, in order, a line or a piece of one at a time.
void ForEachZztNotes(const SongJob& job, const std::function<void(std::span<const zzt::ZztNote>)>& useNotes) {
  for (const std::string& line : job.lines) useNotes(zzt::ParseZztLine(line));
  if (job.collectionPath.empty() || job.lineCount == 0) return;
  SongLibrary library;
  library.OpenLibrary(job.collectionPath);
  library.GotoLine(job.startLine);
  for (std::int32_t line = 0; line < job.lineCount; ++line) ParseZztLineInPieces(library, useNotes);
}

// 100 percent gives a gain of 1.0 and 50 percent gives 0.5.
float GainOf(const RenderRequest& request) { return static_cast<float>(request.volumePercent) / 100.0f; }

void RenderJobSamples(const SongJob& job, Translator translator, int sampleRate, float gain, const SampleSink& sink) {
  if (translator == Translator::Zzt) {
    ZztSampleRenderer renderer(sampleRate, sink, gain);
    ForEachZztNotes(job, [&](std::span<const zzt::ZztNote> notes) {
      for (const zzt::SpeakerSegment& segment : zzt::ZztSegments(notes)) renderer.add(segment);
    });
    renderer.finish();
    return;
  }
  VirtualClockSpeaker speaker(sampleRate);
  SegmentSampleRenderer renderer(sampleRate, sink, gain);
  speaker.handSegmentsTo([&](const SoundSegment& segment) { renderer.add(segment); });
  QueuedToneOutput tone(speaker);
  PlayJobThroughTranslator(job, translator, tone);
  speaker.runUntilIdle();
  speaker.flushSegment();
  renderer.finish(speaker.segmentsEndTick());
}

// Samples parked on disk while the songs before them are still being written:
// an unlinked file, so nothing is left behind whatever ends the program.
class SpillFile {
 public:
  SpillFile() : file_(CreateUnnamedTemporaryFile()) {}
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  void write(std::span<const std::int16_t> samples) {
    file_.writeAll(std::string_view(reinterpret_cast<const char*>(samples.data()), samples.size_bytes()), "spill");
  }
  // Hands every sample written on to `sink`, block by block.
  void replay(const SampleSink& sink) {
    std::vector<std::int16_t> block(16 * 1024);
    std::uint64_t offset = 0;
    for (;;) {
      const std::size_t got = file_.readAt(
          offset, std::span<char>(reinterpret_cast<char*>(block.data()), block.size() * sizeof(std::int16_t)), "spill");
      if (got == 0) return;
      offset += got;
      sink(std::span<const std::int16_t>(block.data(), got / sizeof(std::int16_t)));
    }
  }

 private:
  FileHandle file_;
};

// Where the sound goes: a file under its temporary name, or standard output.
class RenderTarget {
 public:
  explicit RenderTarget(const RenderRequest& request) {
    if (request.output != "-") {
      file_ = std::make_unique<OutputFile>(request.output, request.force);
    } else if (IsTerminal(StandardStream::Output)) {
      throw Refusal("-: standard output is a terminal (redirect it, or pipe it into a player)");
    }
  }
  int descriptor() const { return file_ ? file_->descriptor() : DescriptorOf(StandardStream::Output); }
  void commit() {
    if (file_) file_->commit();
  }

 private:
  std::unique_ptr<OutputFile> file_;
};

unsigned RenderThreads(const RenderRequest& request) {
  return request.threads != 0 ? request.threads : UsableProcessorCount();
}

// Renders the jobs in order into `writer`: a window of `threads` songs at a
// time, each on a worker of its own into a spill file, then written in order.
// One thread renders straight into the writer.
template <typename LoadJob>
void RenderJobs(std::size_t jobCount, const LoadJob& loadJob, const RenderRequest& request, SoundWriter& writer,
                const std::function<void(const SongJob&)>& jobWritten) {
  const auto intoWriter = [&](std::span<const std::int16_t> samples) { writer.write(samples); };
  const unsigned threads = RenderThreads(request);
  for (std::size_t first = 0; first < jobCount; first += threads) {
    const std::size_t last = std::min(jobCount, first + threads);
    std::vector<SongJob> jobs;
    for (std::size_t i = first; i < last; ++i) jobs.push_back(loadJob(i));
    if (jobs.size() == 1) {
      RenderJobSamples(jobs[0], request.translator, request.sampleRate, GainOf(request), intoWriter);
      jobWritten(jobs[0]);
      continue;
    }
    std::vector<std::unique_ptr<SpillFile>> spills;
    for (std::size_t i = 0; i < jobs.size(); ++i) spills.push_back(std::make_unique<SpillFile>());
    std::vector<std::exception_ptr> failures(jobs.size());
    {
      std::vector<std::jthread> workers;
      for (std::size_t i = 0; i < jobs.size(); ++i) {
        workers.emplace_back([&, i] {
          try {
            RenderJobSamples(jobs[i], request.translator, request.sampleRate, GainOf(request),
                             [&](std::span<const std::int16_t> samples) { spills[i]->write(samples); });
          } catch (...) {
            failures[i] = std::current_exception();
          }
        });
      }
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      if (failures[i]) std::rethrow_exception(failures[i]);
      spills[i]->replay(intoWriter);
      jobWritten(jobs[i]);
    }
  }
}

// How a failed write names the output: "-" is standard output, as every
// program's own output is called when it fails.
std::string OutputNameInErrors(const RenderRequest& request) {
  return request.output == "-" ? "standard output" : request.output.string();
}

std::unique_ptr<SoundWriter> WriterFor(const RenderRequest& request, int fd, const SoundTags& tags) {
  SoundWriterSettings settings;
  settings.sampleRate = request.sampleRate;
  settings.tags = tags;
  settings.quality = request.quality;
  return MakeSoundWriter(OutputTypeFor(request.output, request.type), fd, settings, OutputNameInErrors(request));
}

// A song's notes for a MIDI file, and how long it lasts in playback ticks
// (with jukebox's rest before the next song).
MidiTrack MidiTrackOf(const SongJob& job, Translator translator) {
  MidiTrack track;
  track.name = !job.title.empty() ? job.title : job.song > 0 ? "Song " + std::to_string(job.song) : "Line";
  if (translator == Translator::Zzt) {
    std::int64_t tick = 0;
    ForEachZztNotes(job, [&](std::span<const zzt::ZztNote> notes) { tick = AddZztNotes(notes, tick, track.notes); });
    track.lengthTicks = tick;
    return track;
  }
  VirtualClockSpeaker speaker;
  SegmentNoteReader reader(translator);
  speaker.handSegmentsTo([&](const SoundSegment& segment) { reader.add(segment); });
  QueuedToneOutput tone(speaker);
  PlayJobThroughTranslator(job, translator, tone);
  speaker.runUntilIdle();
  speaker.flushSegment();
  track.notes = reader.finish();
  track.lengthTicks = speaker.segmentsEndTick();
  return track;
}

// Writes the songs as one MIDI file, each track starting where the one before
// ended; returns the seconds of music.
template <typename LoadJob>
double WriteMidi(std::size_t jobCount, const LoadJob& loadJob, const RenderRequest& request,
                 const std::function<void(const SongJob&)>& jobWritten) {
  std::vector<MidiTrack> tracks;
  std::int64_t songStartTick = 0;
  for (std::size_t i = 0; i < jobCount; ++i) {
    const SongJob job = loadJob(i);
    MidiTrack track = MidiTrackOf(job, request.translator);
    track.startTick = songStartTick;
    songStartTick += track.lengthTicks;
    tracks.push_back(std::move(track));
    jobWritten(job);
  }
  RenderTarget target(request);
  writeAll(target.descriptor(), MidiFileBytes(tracks), OutputNameInErrors(request));
  target.commit();
  return PlaybackTicksToSeconds(songStartTick);
}

}  // namespace

std::vector<std::int32_t> SongsToRender(const std::vector<std::int32_t>& present, const RenderRequest& request) {
  if (request.songs.empty()) {
    if (present.empty()) throw std::invalid_argument(request.collectionPath + ": the collection has no songs");
    return present;
  }
  for (const std::int32_t song : request.songs) {
    // The request is checked but not reordered or thinned out: asking for 3, 1, 3 renders song 3,
    // then 1, then 3 again.
    if (std::find(present.begin(), present.end(), song) == present.end()) {
      throw std::invalid_argument(request.collectionPath + ": there is no song " + std::to_string(song) + " (" +
                                  std::to_string(present.size()) + " songs)");
    }
  }
  return request.songs;
}

RenderReport RenderSongs(const RenderRequest& request, const RenderProgress& progress) {
  OutputTypeFor(request.output, request.type);  // a bad name is refused before any work
  CollectionPlayState state;
  const std::vector<IndexedSong> indexed = LoadCollectionAsJukebox(state, request.collectionPath);
  std::vector<std::int32_t> present;
  if (request.translator == Translator::Studio) {
    for (const int song : studio::SongNumbersInFile(request.collectionPath)) present.push_back(song);
  } else {
    for (const IndexedSong& song : indexed) present.push_back(song.number);
  }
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
  if (OutputTypeFor(request.output, request.type) == OutputType::Midi) {
    report.seconds = WriteMidi(report.songs.size(), loadJob, request, jobWritten);
    return report;
  }
  RenderTarget target(request);
  const std::unique_ptr<SoundWriter> writer =
      WriterFor(request, target.descriptor(), TagsForSongs(state.library, report.songs));
  RenderJobs(report.songs.size(), loadJob, request, *writer, jobWritten);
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
    report.seconds = WriteMidi(
        1, [&](std::size_t) { return job; }, request, [](const SongJob&) {});
    return report;
  }
  RenderTarget target(request);
  SoundTags tags;
  tags.software = kSoftwareName;
  const std::unique_ptr<SoundWriter> writer = WriterFor(request, target.descriptor(), tags);
  RenderJobSamples(job, request.translator, request.sampleRate, GainOf(request),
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
  // The renderer calls back with blocks of samples and the vector gathers them, so the whole sound
  // is held in memory here. The result is complete only after finish().
  ZztSampleRenderer renderer(sampleRate, [&](std::span<const std::int16_t> block) {
    samples.insert(samples.end(), block.begin(), block.end());
  });
  for (const zzt::SpeakerSegment& segment : segments) renderer.add(segment);
  renderer.finish();
  return samples;
}

}  // namespace melotar::cli
