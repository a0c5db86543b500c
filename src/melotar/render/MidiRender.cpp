#include "melotar/render/MidiRender.h"

#include "melotar/render/RenderOutput.h"
#include "platform/WriteAll.h"

namespace melotar {
namespace {

// The name of a job's track: its title, else "Song N", else "Line".
std::string MidiTrackName(const SongJob& job) {
  return !job.title.empty() ? job.title : job.song > 0 ? "Song " + std::to_string(job.song) : "Line";
}

// Plays the job's notes into `events` (a track begun at the song's start);
// returns how long the song lasts in playback ticks (with jukebox's rest
// before the next song).
std::int64_t PlayMidiNotes(const SongJob& job, Translator translator, JobCollection& collection,
                           MidiTrackEvents& events) {
  const auto toTrack = [&](const MidiNote& note) { events.note(note); };
  if (translator == Translator::Zzt) {
    std::int64_t tick = 0;
    ForEachZztNotes(job, collection,
                    [&](std::span<const zzt::ZztNote> notes) { tick = AddZztNotes(notes, tick, toTrack); });
    return tick;
  }
  SegmentNoteReader reader(translator, toTrack);
  const std::int64_t lengthTicks =
      PlayJobTimeline(job, translator, collection, [&](const ToneStretch& stretch) { reader.add(SegmentOf(stretch)); });
  reader.finish();
  return lengthTicks;
}

}  // namespace

double WriteMidi(const std::vector<SongJob>& jobs, const RenderRequest& request,
                 const std::function<void(const SongJob&)>& jobWritten) {
  RenderTarget target(request);
  const int fd = target.descriptor();
  const std::string name = OutputNameInErrors(request);
  const auto toOutput = [&](std::string_view bytes) { writeAll(fd, bytes, name); };
  writeAll(fd, MidiFileStart(jobs.size()), name);
  std::int64_t songStartTick = 0;
  JobCollection collection;
  for (const SongJob& job : jobs) {
    MidiTrackEvents counted(MidiTrackName(job), songStartTick, {});
    const std::int64_t lengthTicks = PlayMidiNotes(job, request.translator, collection, counted);
    counted.end(lengthTicks);
    writeAll(fd, MidiTrackHeader(counted.bytes()), name);
    MidiTrackEvents written(MidiTrackName(job), songStartTick, toOutput);
    PlayMidiNotes(job, request.translator, collection, written);
    written.end(lengthTicks);
    songStartTick += lengthTicks;
    if (jobWritten) jobWritten(job);
  }
  if (request.beforeCommit) request.beforeCommit();
  target.commit();
  return PlaybackTicksToSeconds(songStartTick);
}

}  // namespace melotar
