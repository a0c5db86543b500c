#include "WebSongStream.h"

#include <algorithm>

#include "WebSongJobs.h"
#include "common/Cp437.h"
#include "melotar/CollectionInfo.h"
#include "music/Drums.h"
#include "music/JukeboxTimer.h"
#include "music/LinePlayer.h"
#include "music/SongData.h"
#include "music/SongNavigation.h"
#include "sound/TimingToneOutput.h"

namespace melotar::web {
namespace {

constexpr float kPcmScale = 1.0f / 32768.0f;

}  // namespace

WebSongStream::WebSongStream(const melotar::CollectionSource& collection, std::int32_t song,
                             const std::string& translator, int sampleRate, int volumePercent)
    : translator_(TranslatorOf(translator)), sampleRate_(sampleRate), collection_(collection), song_(song) {
  const melotar::SongJob job = SongJobsOf(collection, {song}, translator_).front();
  const melotar::JobSound sound{translator_, sampleRate, static_cast<float>(volumePercent) / 100.0f};
  melotar::JobCollection reader;
  const melotar::SampleSink sink = [this](std::span<const std::int16_t> block) {
    pending_.insert(pending_.end(), block.begin(), block.end());
  };
  if (translator_ == melotar::Translator::Zzt) {
    melotar::ForEachZztNotes(job, reader, [&](std::span<const zzt::ZztNote> notes) {
      for (const zzt::SpeakerSegment& segment : zzt::ZztSegments(notes)) zztSegments_.push_back(segment);
    });
  } else {
    endTick_ = melotar::PlayJobTimeline(job, translator_, reader, [&](const ToneStretch& stretch) {
      segments_.push_back(melotar::SegmentOf(stretch));
    });
  }
  // The song's length is what the renderer makes of the timeline: counted
  // from a first pass, so that no rule of where the samples end is kept here.
  const melotar::SampleSink count = [this](std::span<const std::int16_t> block) {
    total_ += static_cast<std::int64_t>(block.size());
  };
  if (translator_ == melotar::Translator::Zzt) {
    melotar::ZztSampleRenderer counter(sampleRate, count, sound.gain);
    for (const zzt::SpeakerSegment& segment : zztSegments_) counter.add(segment);
    counter.finish();
    zztRenderer_ = std::make_unique<melotar::ZztSampleRenderer>(sampleRate, sink, sound.gain);
  } else {
    melotar::SegmentSampleRenderer counter(sampleRate, count, sound.gain);
    for (const SoundSegment& segment : segments_) counter.add(segment);
    counter.finish(endTick_);
    renderer_ = std::make_unique<melotar::SegmentSampleRenderer>(sampleRate, sink, sound.gain);
  }
}

void WebSongStream::renderMore() {
  // The segments go to the renderer in order, as melotar render hands them
  // on, a few at a time; the renderer hands its blocks to pending_.
  constexpr std::size_t kSegmentsAtATime = 64;
  if (zztRenderer_) {
    const std::size_t end = std::min(zztSegments_.size(), nextSegment_ + kSegmentsAtATime);
    for (; nextSegment_ < end; ++nextSegment_) zztRenderer_->add(zztSegments_[nextSegment_]);
    if (nextSegment_ == zztSegments_.size()) {
      zztRenderer_->finish();
      finished_ = true;
    }
    return;
  }
  const std::size_t end = std::min(segments_.size(), nextSegment_ + kSegmentsAtATime);
  for (; nextSegment_ < end; ++nextSegment_) renderer_->add(segments_[nextSegment_]);
  if (nextSegment_ == segments_.size()) {
    renderer_->finish(endTick_);
    finished_ = true;
  }
}

const std::vector<float>& WebSongStream::next(int count) {
  const auto wanted = static_cast<std::size_t>(std::max(count, 0));
  while (!finished_ && pending_.size() - pendingFrom_ < wanted) renderMore();
  const std::size_t given = std::min(wanted, pending_.size() - pendingFrom_);
  out_.resize(given);
  for (std::size_t i = 0; i < given; ++i) out_[i] = static_cast<float>(pending_[pendingFrom_ + i]) * kPcmScale;
  pendingFrom_ += given;
  if (pendingFrom_ == pending_.size()) {
    pending_.clear();
    pendingFrom_ = 0;
  }
  return out_;
}

namespace {

// Each music line of a song, the tick it starts on and the tick each of its
// symbol positions starts on.
struct LineMarks {
  std::string text;
  std::int64_t start = 0;
  std::vector<std::pair<std::int32_t, std::int64_t>> marks;
};

// jukebox's lines through its note-length timer, symbol by symbol as its
// line loop goes.
std::vector<LineMarks> JukeboxLineMarks(const melotar::CollectionSource& collection, std::int32_t song,
                                        std::int64_t& endTick) {
  CollectionPlayState state;
  melotar::LoadCollectionAsJukebox(state, collection);
  JukeboxTimer timer;
  std::vector<LineMarks> lines;
  melotar::ForEachJukeboxSongLineInPieces(state, song, [&](SongLibrary& library) {
    LineMarks& line = lines.emplace_back();
    line.text = library.ReadLine();
    line.start = timer.soundEndTick();
    timer.startLine(state);
    const auto size = static_cast<std::int32_t>(line.text.size());
    for (std::int32_t position = 1; position <= size; ++position) {
      line.marks.emplace_back(position, timer.soundEndTick());
      timer.playSymbol(state, line.text, position);
    }
  });
  endTick = timer.soundEndTick();
  return lines;
}

class SilentStriker : public notedesk::NoteStriker {
 public:
  void strike(std::string_view) override {}
};

// notedesk's lines as it finds and plays them, on the timing engine: each
// line fed one character at a time, so that a symbol is acted on as the one
// after it arrives, and starts where the sound before it ends (notedesk
// plays in the foreground).
std::vector<LineMarks> NotedeskLineMarks(const melotar::CollectionSource& collection, std::int32_t song) {
  TimingToneOutput tone;
  SilentStriker striker;
  notedesk::MusicLinePlayer player(tone, striker);
  const std::unique_ptr<ByteSource> bytes = collection.openBytes();
  std::vector<LineMarks> lines;
  LineMarks line;
  const auto markLast = [&] {
    if (!line.text.empty()) line.marks.emplace_back(static_cast<std::int32_t>(line.text.size()), tone.soundEndTick());
  };
  notedesk::ForEachSongLineInPieces(
      *bytes, song,
      [&](std::string_view piece) {
        for (const char symbol : piece) {
          if (line.text.empty()) line.start = tone.soundEndTick();
          markLast();
          line.text += symbol;
          player.feed(std::string_view(&symbol, 1));
        }
      },
      [&] {
        if (line.text.empty()) line.start = tone.soundEndTick();
        markLast();
        player.finish();
        lines.push_back(std::move(line));
        line = LineMarks{};
      });
  return lines;
}

}  // namespace

std::string WebSongStream::lineMarksJson() const {
  std::int64_t jukeboxEndTick = 0;
  const std::vector<LineMarks> lines = translator_ == melotar::Translator::Notedesk
                                           ? NotedeskLineMarks(collection_, song_)
                                           : JukeboxLineMarks(collection_, song_, jukeboxEndTick);
  // Ticks become samples; the game's timeline is jukebox's stretched to fit.
  const std::int64_t jukeboxTotal = samplesForTicks(jukeboxEndTick, sampleRate_);
  const double scale = translator_ != melotar::Translator::Zzt || jukeboxTotal == 0
                           ? 1.0
                           : static_cast<double>(total_) / static_cast<double>(jukeboxTotal);
  const auto sampleOf = [&](std::int64_t tick) {
    return std::to_string(static_cast<std::int64_t>(static_cast<double>(samplesForTicks(tick, sampleRate_)) * scale));
  };
  std::string json = "[";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    json += (i ? ", " : "");
    json += "{\"text\": " + melotar::JsonString(cp437ToUtf8(lines[i].text)) +
            ", \"start\": " + sampleOf(lines[i].start) + ", \"marks\": [";
    for (std::size_t m = 0; m < lines[i].marks.size(); ++m) {
      json += (m ? "," : "");
      json += "[" + std::to_string(lines[i].marks[m].first) + "," + sampleOf(lines[i].marks[m].second) + "]";
    }
    json += "]}";
  }
  return json + "]";
}

}  // namespace melotar::web
