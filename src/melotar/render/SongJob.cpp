/*
 * Plays one song's lines through the chosen translator or the game's parser and renders what comes
 * out. RenderJobSamples picks the route: the game's notes become segments for one renderer, while
 * the other translators report stretches through a callback that feeds the second renderer as the
 * timeline is worked out. Lines held in the job come before those read from its collection.
 */
#include "melotar/render/SongJob.h"

#include "music/Drums.h"
#include "music/JukeboxTimer.h"
#include "music/SongLibrary.h"
#include "music/SongNavigation.h"
#include "sound/TimingToneOutput.h"

namespace melotar {

SoundSegment SegmentOf(const ToneStretch& stretch) {
  return SoundSegment{stretch.frequencyHz, stretch.startTick, stretch.durationTicks};
}

// The returned reference holds until a call with another source, which replaces the reader.
SongLibrary& JobCollection::openAt(const CollectionSource& collection, std::int32_t line) {
  if (!library_ || !source_.sameAs(collection)) {
    library_ = std::make_unique<SongLibrary>();
    library_->OpenLibrary(collection.openCollection());
    source_ = collection;
  }
  library_->GotoLine(line);
  return *library_;
}

namespace {

// Jukebox's part of a job through a tone output or a timer: its lines, each
// from the line-start state, and the rest after a song that has one.
template <class Player>
void PlayJobAsJukebox(const SongJob& job, Player& player, JobCollection& collection) {
  // One state serves all lines of the job, held in memory or read from the collection, and needs
  // its drum table before the first of them.
  TranslatorState state;
  LoadDrumTable(state.drumTable);
  for (const std::string& line : job.lines) PlayLineAsJukebox(state, player, line);
  if (!job.collection.empty() && job.lineCount > 0) {
    // The thread's own reader, so that songs on other threads read apart.
    SongLibrary& library = collection.openAt(job.collection, job.startLine);
    // The index only counts; the calls get no line number and rely on the reader's own position,
    // which openAt has set to startLine.
    for (std::int32_t line = 0; line < job.lineCount; ++line) PlayLineAsJukebox(state, player, library);
  }
  if (job.restAfter) player.playMusic(kSongGapRest);
}

}  // namespace

void PlayJobThroughTranslator(const SongJob& job, Translator translator, ToneOutput& tone, JobCollection& collection) {
  if (translator == Translator::Notedesk) {
    for (const std::string& line : job.lines) PlayLineAsNotedesk(tone, line);
    // Takes the source and song number directly, so the kept-open reader, startLine and lineCount
    // play no part here.
    if (!job.collection.empty()) PlayNotedeskSongInPieces(tone, job.collection, job.song);
  } else {
    PlayJobAsJukebox(job, tone, collection);
  }
}

std::int64_t PlayJobTimeline(const SongJob& job, Translator translator, JobCollection& collection,
                             const std::function<void(const ToneStretch&)>& stretchEnded) {
  if (translator == Translator::Notedesk) {
    TimingToneOutput tone(stretchEnded);
    PlayJobThroughTranslator(job, translator, tone, collection);
    // Must come before soundEndTick: read earlier, the tick could miss sounds still waiting to
    // play.
    tone.runUntilIdle();
    return tone.soundEndTick();
  }
  JukeboxTimer timer(stretchEnded);
  // The timer can stand in for a tone output because PlayJobAsJukebox is a template over its
  // player.
  PlayJobAsJukebox(job, timer, collection);
  return timer.soundEndTick();
}

void ForEachZztNotes(const SongJob& job, JobCollection& collection,
                     const std::function<void(std::span<const zzt::ZztNote>)>& useNotes) {
  // The callback must not keep the span, since the notes may be a temporary that ends with this
  // statement.
  for (const std::string& line : job.lines) useNotes(zzt::ParseZztLine(line));
  if (job.collection.empty() || job.lineCount == 0) return;
  SongLibrary& library = collection.openAt(job.collection, job.startLine);
  for (std::int32_t line = 0; line < job.lineCount; ++line) ParseZztLineInPieces(library, useNotes);
}

void RenderJobSamples(const SongJob& job, const JobSound& sound, JobCollection& collection, const SampleSink& sink) {
  if (sound.translator == Translator::Zzt) {
    ZztSampleRenderer renderer(sound.sampleRate, sink, sound.gain);
    ForEachZztNotes(job, collection, [&](std::span<const zzt::ZztNote> notes) {
      for (const zzt::SpeakerSegment& segment : zzt::ZztSegments(notes)) renderer.add(segment);
    });
    renderer.finish();
    return;
  }
  SegmentSampleRenderer renderer(sound.sampleRate, sink, sound.gain);
  const std::int64_t endTick = PlayJobTimeline(job, sound.translator, collection,
                                               [&](const ToneStretch& stretch) { renderer.add(SegmentOf(stretch)); });
  // Where endTick lies past the last stretch, finish fills the difference with silence.
  renderer.finish(endTick);
}

}  // namespace melotar
