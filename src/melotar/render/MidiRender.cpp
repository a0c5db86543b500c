#include "melotar/render/MidiRender.h"

#include "melotar/render/RenderOutput.h"
#include "platform/WriteAll.h"

namespace melotar::cli {

MidiTrack MidiTrackOf(const SongJob& job, Translator translator, JobCollection& collection) {
  MidiTrack track;
  track.name = !job.title.empty() ? job.title : job.song > 0 ? "Song " + std::to_string(job.song) : "Line";
  if (translator == Translator::Zzt) {
    std::int64_t tick = 0;
    ForEachZztNotes(job, collection,
                    [&](std::span<const zzt::ZztNote> notes) { tick = AddZztNotes(notes, tick, track.notes); });
    track.lengthTicks = tick;
    return track;
  }
  SegmentNoteReader reader(translator);
  track.lengthTicks =
      PlayJobTimeline(job, translator, collection, [&](const ToneStretch& stretch) { reader.add(SegmentOf(stretch)); });
  track.notes = reader.finish();
  return track;
}

double WriteMidi(const std::vector<SongJob>& jobs, const RenderRequest& request,
                 const std::function<void(const SongJob&)>& jobWritten) {
  std::vector<MidiTrack> tracks;
  std::int64_t songStartTick = 0;
  JobCollection collection;
  for (const SongJob& job : jobs) {
    MidiTrack track = MidiTrackOf(job, request.translator, collection);
    track.startTick = songStartTick;
    songStartTick += track.lengthTicks;
    tracks.push_back(std::move(track));
    if (jobWritten) jobWritten(job);
  }
  RenderTarget target(request);
  writeAll(target.descriptor(), MidiFileBytes(tracks), OutputNameInErrors(request));
  target.commit();
  return PlaybackTicksToSeconds(songStartTick);
}

}  // namespace melotar::cli
