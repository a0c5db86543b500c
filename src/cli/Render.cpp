/*
 * Reads the lines of all requested songs up front, renders the songs on several threads and
 * appends their samples to the sound file in song order. Songs share no playing state: each one is
 * rendered through a synth or speaker of its own, so they can run in parallel. The Zzt translator
 * computes speaker segments directly from the text, while Studio and Jukebox play into a tone
 * output whose speaker record is turned into samples afterwards. The target name is touched only
 * by the final commit.
 */
#include "cli/Render.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "cli/OutputFile.h"
#include "common/AsciiText.h"
#include "common/QueuedToneOutput.h"
#include "common/RunTimeError.h"
#include "platform/SoundFile.h"
#include "platform/SquareWaveSynth.h"
#include "platform/VirtualClockSpeaker.h"
#include "player/Drums.h"
#include "player/MainLoop.h"
#include "studio/SongData.h"

namespace melotar::cli {
namespace {

// A given list keeps its order and its duplicates, and one bad number rejects the whole request.
// An empty list selects the songs that have a start line.
std::vector<std::int32_t> SongsToRender(const PlayerState& state, const RenderRequest& request) {
  std::vector<std::int32_t> songs = request.songs;
  if (songs.empty()) {
    // The min keeps the song numbers within kMaxSongs, whatever count the collection gives.
    for (std::int32_t song = 1; song <= std::min(state.library.songCount(), SongLibrary::kMaxSongs); ++song) {
      if (state.library.songStartLine(song) > 0) songs.push_back(song);
    }
    if (songs.empty()) throw std::invalid_argument(request.collectionPath + ": the collection has no songs");
    return songs;
  }
  for (const std::int32_t song : songs) {
    // The range check comes first, so songStartLine is asked only about valid song numbers.
    if (!SongLibrary::IsSongNumber(song) || state.library.songStartLine(song) <= 0) {
      throw std::invalid_argument(request.collectionPath + ": there is no song " + std::to_string(song) +
                                  " (the collection has " + std::to_string(state.library.songCount()) + ")");
    }
  }
  return songs;
}

// Plays through a fresh tone output on a virtual clock and renders what the
// speaker did.
template <typename Play>
std::vector<std::int16_t> RenderThroughToneOutput(int sampleRate, Play&& play) {
  VirtualClockSpeaker speaker(sampleRate);
  QueuedToneOutput tone(speaker);
  play(tone);
  // Runs the clock until nothing is left to play before the segments are read; otherwise the end
  // of the music could be missing.
  speaker.runUntilIdle();
  return renderSegments(speaker.segments(), SoundEndTick(speaker), sampleRate);
}

// Joins the segments of all lines before synthesis, so that rounding to samples runs over the
// whole song instead of starting again at each line.
std::vector<std::int16_t> RenderZztLines(std::span<const std::string> lines, int sampleRate) {
  std::vector<zzt::SpeakerSegment> segments;
  for (const std::string& line : lines) {
    const auto lineSegments = zzt::ZztSegments(zzt::ParseZztLine(line));
    segments.insert(segments.end(), lineSegments.begin(), lineSegments.end());
  }
  return RenderZztSamples(segments, sampleRate);
}

}  // namespace

// Only the last extension counts: "a.flac.wav" gives Wav. A file named just ".wav" has no
// extension and throws.
SoundFormat SoundFormatFor(const std::filesystem::path& output) {
  const std::string extension = asciiLowerCase(output.extension().string());
  if (extension == ".wav") return SoundFormat::Wav;
  if (extension == ".flac") return SoundFormat::Flac;
  throw std::invalid_argument(output.string() + ": unknown sound format (the name must end in .wav or .flac)");
}

// The member order matters: the writer opens the temporary path that file creates, and on
// destruction it goes before file removes an uncommitted temporary.
struct SoundFileOutput::State {
  State(const std::filesystem::path& output, int sampleRate, SoundFormat format)
      : file(output),
        writer(std::make_unique<SoundFileWriter>(
            file.temporaryPath(), sampleRate,
            format == SoundFormat::Flac ? SoundFileFormat::Flac : SoundFileFormat::Wav)) {}
  OutputFile file;  // owns the temporary name until commit
  std::unique_ptr<SoundFileWriter> writer;
};

// SoundFormatFor runs before State is built, so an unknown extension throws before there is a
// temporary file.
SoundFileOutput::SoundFileOutput(const std::filesystem::path& output, int sampleRate)
    : state_(std::make_unique<State>(output, sampleRate, SoundFormatFor(output))) {}

// Defined here because unique_ptr needs the complete State to delete it.
SoundFileOutput::~SoundFileOutput() = default;

void SoundFileOutput::write(std::span<const std::int16_t> samples) {
  state_->writer->write(samples);
  // Copied because commit destroys the writer, while callers ask for frames() afterwards.
  frames_ = state_->writer->framesWritten();
}

void SoundFileOutput::commit() {
  // Closing the writer completes the file (header sizes, FLAC end) before it
  // gets its name.
  state_->writer.reset();
  // Passes true for overwrite, so an existing file of that name is replaced.
  state_->file.commit(true);
}

std::vector<std::int16_t> RenderZztSamples(std::span<const zzt::SpeakerSegment> segments, int sampleRate) {
  // One synth serves all segments, so its state carries over their edges.
  SquareWaveSynth synth(sampleRate);
  std::vector<std::int16_t> samples;
  double totalSeconds = 0;
  for (const zzt::SpeakerSegment& segment : segments) totalSeconds += segment.durationSeconds;
  samples.reserve(static_cast<std::size_t>(std::llround(totalSeconds * sampleRate)));
  double endSeconds = 0;
  for (const zzt::SpeakerSegment& segment : segments) {
    endSeconds += segment.durationSeconds;
    // Rounds the running end, not each duration, so errors do not add up. At 48000 Hz three
    // segments of 0.0001 s (4.8 samples) end at samples 5, 10 and 14, not 15. A segment too short
    // to reach the next sample adds none.
    const auto endSample = static_cast<std::size_t>(std::llround(endSeconds * sampleRate));
    const int frequencyHz = static_cast<int>(std::lround(segment.frequencyHz));
    while (samples.size() < endSample) samples.push_back(toPcm16(synth.next(frequencyHz)));
  }
  return samples;
}

namespace {

// One song's part of a render: its lines, read up front in the order of the
// file, and its samples, rendered on a worker of its own.
struct SongJob {
  std::int32_t song = 0;
  std::vector<std::string> lines;
  // Set for all songs but the last; only the Jukebox path in RenderJob acts on it.
  bool restAfter = false;
  std::vector<std::int16_t> samples;
};

std::vector<std::string> StudioSongLines(const std::string& collectionPath, std::int32_t song) {
  std::vector<std::string> lines;
  studio::ForEachSongLine(collectionPath, song, [&](const std::string& line) { lines.push_back(line); });
  return lines;
}

// Runs on a worker thread without a lock: it writes only to its own job, and each job is handed to
// one thread.
void RenderJob(SongJob& job, Translator translator, int sampleRate) {
  if (translator == Translator::Zzt) {
    job.samples = RenderZztLines(job.lines, sampleRate);
    return;
  }
  job.samples = RenderThroughToneOutput(sampleRate, [&](ToneOutput& tone) {
    if (translator == Translator::Studio) {
      for (const std::string& line : job.lines) PlayLineAsStudio(tone, line);
      return;
    }
    // A fresh state per song keeps settings made by one song's lines out of the next. The drum
    // table has to be in it before the first line plays.
    PlayerState state;
    LoadDrumTable(state.drumTable);
    for (const std::string& line : job.lines) PlayLineAsJukebox(state, tone, line);
    if (job.restAfter) tone.playMusic(kSongGapRest);
  });
}

// hardware_concurrency may return 0 when the number is unknown; the max still gives one thread.
unsigned RenderThreads(const RenderRequest& request) {
  const unsigned threads = request.threads != 0 ? request.threads : std::thread::hardware_concurrency();
  return std::max(threads, 1u);
}

}  // namespace

RenderReport RenderSongs(const RenderRequest& request, const RenderProgress& progress) {
  PlayerState state;
  LoadCollectionAsJukebox(state, request.collectionPath);
  RenderReport report;
  report.songs = SongsToRender(state, request);

  std::vector<SongJob> jobs(report.songs.size());
  std::int64_t totalLines = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    jobs[i].song = report.songs[i];
    jobs[i].lines = request.translator == Translator::Studio ? StudioSongLines(request.collectionPath, jobs[i].song)
                                                             : JukeboxSongLines(state, jobs[i].song);
    // Jukebox rests a half note before the next song.
    jobs[i].restAfter = i + 1 < jobs.size();
    totalLines += static_cast<std::int64_t>(jobs[i].lines.size());
  }

  // Opened after the songs are checked and before any is rendered: a bad song number creates no
  // file, and an unusable output fails before the long work.
  SoundFileOutput output(request.output, request.sampleRate);
  // Songs render side by side, a window of them at a time, and are written in
  // order; the window bounds the samples held in memory.
  const unsigned threads = RenderThreads(request);
  // With 4 threads the window is 8 songs, so 20 songs go in rounds of 8, 8 and 4.
  const std::size_t window = std::size_t{threads} * 2;
  std::int64_t linesDone = 0;
  for (std::size_t first = 0; first < jobs.size(); first += window) {
    const std::size_t last = std::min(jobs.size(), first + window);
    std::atomic<std::size_t> next{first};
    auto work = [&] {
      // The atomic increment gives each index to one thread; a thread that draws last or more
      // stops.
      for (std::size_t i = next++; i < last; i = next++) RenderJob(jobs[i], request.translator, request.sampleRate);
    };
    {
      std::vector<std::jthread> workers;
      // The calling thread works too, so one worker fewer is started: 4 threads with 3 songs left
      // give 2 workers.
      for (unsigned t = 1; t < std::min<std::size_t>(threads, last - first); ++t) workers.emplace_back(work);
      // The block ends after this call, and the jthread destructors join there, so all samples of
      // the window are complete before writing starts.
      work();
    }
    for (std::size_t i = first; i < last; ++i) {
      output.write(jobs[i].samples);
      linesDone += static_cast<std::int64_t>(jobs[i].lines.size());
      // The swap releases the memory, which clear() would keep.
      std::vector<std::int16_t>().swap(jobs[i].samples);
      if (progress) progress(linesDone, totalLines);
    }
  }
  output.commit();
  report.frames = output.frames();
  report.seconds = static_cast<double>(report.frames) / request.sampleRate;
  return report;
}

// Rendering finishes before the output is opened, so a failure while playing creates no temporary
// file.
RenderReport RenderLine(std::string_view musicLine, Translator translator, const std::filesystem::path& output,
                        int sampleRate) {
  std::vector<std::int16_t> samples;
  if (translator == Translator::Zzt) {
    const std::string line(musicLine);
    samples = RenderZztLines(std::span<const std::string>(&line, 1), sampleRate);
  } else {
    PlayerState state;
    LoadDrumTable(state.drumTable);
    samples = RenderThroughToneOutput(sampleRate, [&](ToneOutput& tone) {
      if (translator == Translator::Studio) {
        PlayLineAsStudio(tone, musicLine);
      } else {
        PlayLineAsJukebox(state, tone, musicLine);
      }
    });
  }
  SoundFileOutput file(output, sampleRate);
  file.write(samples);
  file.commit();
  RenderReport report;
  report.frames = file.frames();
  report.seconds = static_cast<double>(report.frames) / sampleRate;
  return report;
}

}  // namespace melotar::cli
