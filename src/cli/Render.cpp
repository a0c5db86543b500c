#include "cli/Render.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "cli/OutputFile.h"
#include "common/QueuedToneOutput.h"
#include "common/RunTimeError.h"
#include "platform/SoundFile.h"
#include "platform/SquareWaveSynth.h"
#include "platform/VirtualClockSpeaker.h"
#include "player/Drums.h"

namespace melotar::cli {
namespace {

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::vector<std::int32_t> SongsToRender(const PlayerState& state, const RenderRequest& request) {
  std::vector<std::int32_t> songs = request.songs;
  if (songs.empty()) {
    for (std::int32_t song = 1; song <= std::min(state.library.songCount(), SongLibrary::kMaxSongs); ++song) {
      if (state.library.songStartLine(song) > 0) songs.push_back(song);
    }
    if (songs.empty()) throw std::invalid_argument(request.collectionPath + ": the collection has no songs");
    return songs;
  }
  for (const std::int32_t song : songs) {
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
  speaker.runUntilIdle();
  return renderSegments(speaker.segments(), SoundEndTick(speaker), sampleRate);
}

std::vector<std::int16_t> RenderZztLines(std::span<const std::string> lines, int sampleRate) {
  std::vector<zzt::SpeakerSegment> segments;
  for (const std::string& line : lines) {
    const auto lineSegments = zzt::ZztSegments(zzt::ParseZztLine(line));
    segments.insert(segments.end(), lineSegments.begin(), lineSegments.end());
  }
  return RenderZztSamples(segments, sampleRate);
}

}  // namespace

SoundFormat SoundFormatFor(const std::filesystem::path& output) {
  const std::string extension = LowerCase(output.extension().string());
  if (extension == ".wav") return SoundFormat::Wav;
  if (extension == ".flac") return SoundFormat::Flac;
  throw std::invalid_argument(output.string() + ": unknown sound format (the name must end in .wav or .flac)");
}

struct SoundFileOutput::State {
  State(const std::filesystem::path& output, int sampleRate, SoundFormat format)
      : file(output),
        writer(std::make_unique<SoundFileWriter>(file.temporaryPath(), sampleRate,
                                                 format == SoundFormat::Flac ? SoundFileFormat::Flac
                                                                             : SoundFileFormat::Wav)) {}
  OutputFile file;  // owns the temporary name until commit
  std::unique_ptr<SoundFileWriter> writer;
};

SoundFileOutput::SoundFileOutput(const std::filesystem::path& output, int sampleRate)
    : state_(std::make_unique<State>(output, sampleRate, SoundFormatFor(output))) {}

SoundFileOutput::~SoundFileOutput() = default;

void SoundFileOutput::write(std::span<const std::int16_t> samples) {
  state_->writer->write(samples);
  frames_ = state_->writer->framesWritten();
}

void SoundFileOutput::commit() {
  // Closing the writer completes the file (header sizes, FLAC end) before it
  // gets its name.
  state_->writer.reset();
  state_->file.commit(true);
}

std::vector<std::int16_t> RenderZztSamples(std::span<const zzt::SpeakerSegment> segments, int sampleRate) {
  SquareWaveSynth synth(sampleRate);
  std::vector<std::int16_t> samples;
  double endSeconds = 0;
  for (const zzt::SpeakerSegment& segment : segments) {
    endSeconds += segment.durationSeconds;
    const auto endSample = static_cast<std::size_t>(std::llround(endSeconds * sampleRate));
    const int frequencyHz = static_cast<int>(std::lround(segment.frequencyHz));
    while (samples.size() < endSample) samples.push_back(toPcm16(synth.next(frequencyHz)));
  }
  return samples;
}

RenderReport RenderSongs(const RenderRequest& request, const RenderProgress& progress) {
  PlayerState state;
  LoadCollection(state, request.collectionPath);
  RenderReport report;
  report.songs = SongsToRender(state, request);

  std::int64_t totalLines = 0;
  for (const std::int32_t song : report.songs) totalLines += state.library.songLength(song);
  std::int64_t linesDone = 0;
  const LineDone lineDone = [&] {
    ++linesDone;
    if (progress) progress(std::min(linesDone, totalLines), totalLines);
  };

  SoundFileOutput output(request.output, request.sampleRate);
  for (std::size_t i = 0; i < report.songs.size(); ++i) {
    const std::int32_t song = report.songs[i];
    const bool anotherFollows = i + 1 < report.songs.size();
    std::vector<std::int16_t> samples;
    if (request.translator == Translator::Zzt) {
      const auto lines = JukeboxSongLines(state, song);
      samples = RenderZztLines(lines, request.sampleRate);
      for (std::size_t line = 0; line < lines.size(); ++line) lineDone();
    } else {
      samples = RenderThroughToneOutput(request.sampleRate, [&](ToneOutput& tone) {
        PlaySong(request.translator, state, request.collectionPath, tone, song, anotherFollows, lineDone);
      });
    }
    output.write(samples);
  }
  if (progress) progress(totalLines, totalLines);
  output.commit();
  report.frames = output.frames();
  report.seconds = static_cast<double>(report.frames) / request.sampleRate;
  return report;
}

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
