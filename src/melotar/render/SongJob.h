#pragma once
// One song's part of a render and how it sounds: its lines through the chosen
// translator (or the game's engine) into samples, a block at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "melotar/SongPlayback.h"
#include "melotar/render/SampleStream.h"
#include "music/SongLibrary.h"
#include "music/ZztEngine.h"
#include "sound/TimingToneOutput.h"
#include "sound/ToneOutput.h"

namespace melotar {

// A song's lines, read in the order of the file, and whether jukebox's rest
// before the next song follows.
struct SongJob {
  std::int32_t song = 0;
  std::string title;  // UTF-8, for a MIDI track's name
  std::vector<std::string> lines;
  // Songs of a collection are read from it as they play, so no line is held
  // whole: for jukebox's translator and the game's lineCount lines from
  // startLine, for notedesk's song `song` as notedesk finds it.
  CollectionSource collection;
  std::int32_t startLine = 0;
  std::int32_t lineCount = 0;
  bool restAfter = false;

  std::int64_t linesToPlay() const { return collection.empty() ? static_cast<std::int64_t>(lines.size()) : lineCount; }
};

// How the jobs of a render sound.
struct JobSound {
  Translator translator = Translator::Jukebox;
  int sampleRate = 0;
  float gain = 1.0f;  // 1 the normal level
};

// A stretch of the computed timeline as a speaker segment.
SoundSegment SegmentOf(const ToneStretch& stretch);

// The collection kept open from one job to the next on one thread, so that
// a song is found from the lines already passed instead of from the file's
// first line (the reader remembers where it has been).
class JobCollection {
 public:
  // The collection, positioned at line `line`.
  SongLibrary& openAt(const CollectionSource& collection, std::int32_t line);

 private:
  std::unique_ptr<SongLibrary> library_;
  CollectionSource source_;
};

// The job's lines through notedesk's or jukebox's translator into the tone
// output, and jukebox's rest after a song that has one.
void PlayJobThroughTranslator(const SongJob& job, Translator translator, ToneOutput& tone, JobCollection& collection);

// The job's timeline through notedesk's or jukebox's translator, as the
// virtual clock would record it but worked out entry by entry: each stretch
// that sounds goes to `stretchEnded` in order; returns the tick on which the
// last sound ends. Jukebox's songs are timed from their note lengths
// (JukeboxTimer), notedesk's through a TimingToneOutput.
std::int64_t PlayJobTimeline(const SongJob& job, Translator translator, JobCollection& collection,
                             const std::function<void(const ToneStretch&)>& stretchEnded);

// The game's notes of the job's lines, in order, a line or a piece of one at a time.
void ForEachZztNotes(const SongJob& job, JobCollection& collection,
                     const std::function<void(std::span<const zzt::ZztNote>)>& useNotes);

// The job's samples, handed to `sink` block by block. A job renders from a
// fresh state, so its samples do not depend on the songs before it.
void RenderJobSamples(const SongJob& job, const JobSound& sound, JobCollection& collection, const SampleSink& sink);

}  // namespace melotar
