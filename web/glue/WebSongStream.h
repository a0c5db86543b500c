#pragma once
// One song's samples for the page's sound, handed out a block at a time as
// the audio worklet asks for them: the song's timeline is worked out when the
// stream is made (a few bytes a note), and its samples are made from it by
// melotar render's renderers, so they are the very samples of its WAV file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "melotar/InputFile.h"
#include "melotar/render/SampleStream.h"
#include "melotar/render/SongJob.h"

namespace melotar::web {

class WebSongStream {
 public:
  WebSongStream(const melotar::CollectionSource& collection, std::int32_t song, const std::string& translator,
                int sampleRate, int volumePercent);

  // Up to `count` next samples, scaled to -1..1; fewer only at the end.
  const std::vector<float>& next(int count);
  bool ended() const { return finished_ && pending_.empty(); }
  // How many samples the whole song has.
  double totalSamples() const { return static_cast<double>(total_); }
  // Each music line as the translator reads it, where it starts and where
  // its symbols play, for the page's music line:
  // [{"text": line, "start": sample, "marks": [[position, sample], ...]}, ...]
  // jukebox's from its note lengths, notedesk's from its own player on the
  // timing engine, the game's as jukebox's stretched to the song's length.
  std::string lineMarksJson() const;

 private:
  void renderMore();

  melotar::Translator translator_;
  int sampleRate_;
  melotar::CollectionSource collection_;
  std::int32_t song_;
  std::vector<SoundSegment> segments_;
  std::vector<zzt::SpeakerSegment> zztSegments_;
  std::int64_t endTick_ = 0;
  std::size_t nextSegment_ = 0;
  bool finished_ = false;
  std::int64_t total_ = 0;
  std::vector<std::int16_t> pending_;
  std::size_t pendingFrom_ = 0;
  std::vector<float> out_;
  std::unique_ptr<melotar::SegmentSampleRenderer> renderer_;
  std::unique_ptr<melotar::ZztSampleRenderer> zztRenderer_;
};

}  // namespace melotar::web
