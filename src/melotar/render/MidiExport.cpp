/*
 * Turns played sound into MIDI bytes along two paths that end in the same note form. Tone segments
 * go through a reader that holds back possible drum steps until they match a drum or fail to,
 * while game notes are converted directly. A track object then encodes each note as delta times
 * and events, buffering them and counting bytes as pieces leave. Since the count covers flushed
 * pieces, it is complete after the track has been ended. The small writers at the top supply the
 * byte formats that the file start, track headers and events share.
 */
#include "melotar/render/MidiExport.h"

#include <algorithm>
#include <cmath>

#include "sound/DrumSounds.h"

namespace melotar {
namespace {

// A drum step of either player lasts three playback ticks (0.1 or 0.09 clock
// tick, 2 units of 1/400 s).
constexpr std::int64_t kDrumStepTicks = 3;
constexpr int kNoteVelocity = 96;
// A track's events are handed on in pieces of about this size.
constexpr std::size_t kEventPieceBytes = 64 * 1024;

// The steps a drum digit sounds in a player: all ten for jukebox, the
// sounding ones for notedesk.
std::vector<int> DrumPattern(char digit, Translator translator) {
  std::vector<int> steps;
  for (const int frequencyHz : DrumStepsHz(digit)) {
    if (translator == Translator::Jukebox || frequencyHz != 0) steps.push_back(frequencyHz);
  }
  return steps;
}

// Seven bits go in each byte, highest group first, with the top bit set on all but the last. For
// 300 the groups are 44 and then 2, written as 0x82 0x2C. Zero still takes one byte, and ten
// groups are enough for 64 bits.
void PutVariableLength(std::string& bytes, std::uint64_t value) {
  char groups[10];
  int count = 0;
  do {
    groups[count++] = static_cast<char>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) bytes.push_back(static_cast<char>(groups[--count] | 0x80));
  bytes.push_back(groups[0]);
}

void PutBigEndian(std::string& bytes, std::uint64_t value, int count) {
  for (int i = count - 1; i >= 0; --i) bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

void PutChunk(std::string& file, const char* tag, const std::string& body) {
  file.append(tag, 4);
  PutBigEndian(file, body.size(), 4);
  file += body;
}

void PutDelta(std::string& track, std::int64_t from, std::int64_t to) {
  PutVariableLength(track, static_cast<std::uint64_t>(std::max<std::int64_t>(to - from, 0)));
}

void PutTrackName(std::string& track, const std::string& name) {
  PutVariableLength(track, 0);
  track += "\xFF\x03";
  PutVariableLength(track, name.size());
  track += name;
}

void PutEndOfTrack(std::string& track, std::uint64_t delta) {
  PutVariableLength(track, delta);
  // The explicit length keeps the final zero byte, which would otherwise end the literal.
  track += std::string("\xFF\x2F\x00", 3);
}

}  // namespace

int MidiDrumKey(int drumDigit) {
  // ZZT's drums by the names players give them: tick, tweet, cowbell, high
  // snare, high woodblock, low snare, high tom, low woodblock, bass drum.
  switch (drumDigit) {
    case 0: return 42;  // Closed Hi-Hat
    case 1: return 71;  // Short Whistle
    case 2: return 56;  // Cowbell
    case 4: return 40;  // Electric Snare
    case 5: return 76;  // Hi Wood Block
    case 6: return 38;  // Acoustic Snare
    case 7: return 50;  // High Tom
    case 8: return 77;  // Low Wood Block
    case 9: return 36;  // Bass Drum 1
    default: return 0;
  }
}

int MidiKeyOfFrequency(double frequencyHz) {
  // Twelve keys make an octave, so 880 Hz gives 69 + 12 = 81. The frequency must be above zero for
  // the logarithm to be finite; results outside the MIDI range are clamped.
  const int key = static_cast<int>(std::lround(69 + 12 * std::log2(frequencyHz / 440.0)));
  return std::clamp(key, 0, 127);
}

SegmentNoteReader::SegmentNoteReader(Translator translator, MidiNoteSink sink) : sink_(std::move(sink)) {
  for (const char digit : {'0', '1', '2', '4', '5', '6', '7', '8', '9'})
    drums_.push_back({digit, DrumPattern(digit, translator)});
}

int SegmentNoteReader::matchPending() const {
  bool mightMatch = false;
  for (const DrumSteps& drum : drums_) {
    const std::vector<int>& pattern = drum.frequenciesHz;
    // A pattern shorter than the held run cannot match it, and skipping it keeps the index below
    // in bounds.
    if (pending_.size() > pattern.size()) continue;
    bool prefix = true;
    for (std::size_t i = 0; i < pending_.size() && prefix; ++i) prefix = pending_[i].frequencyHz == pattern[i];
    if (!prefix) continue;
    // Adding one keeps digit 0 apart from the "might match" result: digit 4 returns 5, and the
    // caller subtracts one again.
    if (pending_.size() == pattern.size()) return drum.digit - '0' + 1;
    mightMatch = true;
  }
  return mightMatch ? 0 : -1;
}

void SegmentNoteReader::emitOrdinary(const SoundSegment& segment) {
  // Silence makes no note, yet its time is kept because the notes after it carry their own start
  // ticks.
  if (segment.frequencyHz <= 0) return;
  sink_({segment.startTick, segment.durationTicks, kMidiToneChannel, MidiKeyOfFrequency(segment.frequencyHz)});
}

void SegmentNoteReader::add(const SoundSegment& segment) {
  const bool contiguous =
      pending_.empty() || pending_.back().startTick + pending_.back().durationTicks == segment.startTick;
  if (segment.durationTicks != kDrumStepTicks || !contiguous) {
    // A gap or a segment of another length breaks the run, so the held steps go out first to keep
    // the notes in time order.
    for (const SoundSegment& held : pending_) emitOrdinary(held);
    pending_.clear();
    if (segment.durationTicks != kDrumStepTicks) {
      emitOrdinary(segment);
      return;
    }
  }
  pending_.push_back(segment);
  // Steps that cannot begin a drum are ordinary sound; the rest may still.
  int match = matchPending();
  // Drops the oldest step one at a time, since a drum may begin partway through the held run. An
  // emptied run sets the match to 0, which ends the loop.
  while (match < 0) {
    emitOrdinary(pending_.front());
    pending_.erase(pending_.begin());
    match = pending_.empty() ? 0 : matchPending();
  }
  if (match > 0) {
    // The whole run becomes one note: ten steps from tick 100 end at 130, giving a length of 30.
    const std::int64_t start = pending_.front().startTick;
    const std::int64_t end = pending_.back().startTick + pending_.back().durationTicks;
    sink_({start, end - start, kMidiDrumChannel, MidiDrumKey(match - 1)});
    pending_.clear();
  }
}

void SegmentNoteReader::finish() {
  for (const SoundSegment& held : pending_) emitOrdinary(held);
  pending_.clear();
}

std::int64_t AddZztNotes(std::span<const zzt::ZztNote> notes, std::int64_t startTick, const MidiNoteSink& sink) {
  std::int64_t tick = startTick;
  for (const zzt::ZztNote& note : notes) {
    const std::int64_t length = std::int64_t{note.durationTicks} * kMidiTicksPerGameTick;
    if (note.kind == zzt::NoteKind::Drum) {
      sink({tick, length, kMidiDrumChannel, MidiDrumKey(note.drum)});
    } else if (note.kind == zzt::NoteKind::Tone && note.tableFrequencyHz > 0) {
      sink({tick, length, kMidiToneChannel, MidiKeyOfFrequency(zzt::SpeakerFrequencyHz(note.tableFrequencyHz))});
    }
    // Advances for rests and zero-frequency tones too, so later notes stay in place; a duration of
    // 4 moves on by 128 ticks.
    tick += length;
  }
  return tick;
}

std::string MidiFileStart(std::size_t songTracks) {
  std::string file;
  std::string header;
  PutBigEndian(header, 1, 2);  // type 1: tracks played together
  // The extra one counts the tempo track written below.
  PutBigEndian(header, songTracks + 1, 2);
  PutBigEndian(header, kMidiTicksPerQuarter, 2);
  PutChunk(file, "MThd", header);

  std::string tempo;
  PutTrackName(tempo, "melotar");
  PutVariableLength(tempo, 0);
  tempo += "\xFF\x51\x03";
  PutBigEndian(tempo, kMidiMicrosecondsPerQuarter, 3);
  PutEndOfTrack(tempo, 0);
  PutChunk(file, "MTrk", tempo);
  return file;
}

std::string MidiTrackHeader(std::uint64_t eventBytes) {
  std::string header = "MTrk";
  PutBigEndian(header, eventBytes, 4);
  return header;
}

MidiTrackEvents::MidiTrackEvents(const std::string& name, std::int64_t startTick, MidiByteSink sink)
    : startTick_(startTick), sink_(std::move(sink)) {
  PutTrackName(pending_, name);
  PutVariableLength(pending_, 0);
  pending_.push_back(static_cast<char>(0xC0 | kMidiToneChannel));
  pending_.push_back(static_cast<char>(kMidiSquareLeadProgram));
}

void MidiTrackEvents::note(const MidiNote& note) {
  const std::int64_t start = startTick_ + note.startTick;
  // The first delta counts from tick 0 of the file, so it carries the song's start as well as any
  // rest before the note.
  PutDelta(pending_, now_, start);
  pending_.push_back(static_cast<char>(0x90 | note.channel));
  pending_.push_back(static_cast<char>(note.key));
  pending_.push_back(static_cast<char>(kNoteVelocity));
  // This delta, from note-on to note-off, is the note's length.
  PutVariableLength(pending_, static_cast<std::uint64_t>(note.lengthTicks));
  pending_.push_back(static_cast<char>(0x80 | note.channel));
  pending_.push_back(static_cast<char>(note.key));
  pending_.push_back(0);
  // With the song at 1000, a note at 50 lasting 30 leaves this at 1080, from which the next delta
  // is measured.
  now_ = std::max(now_, start) + note.lengthTicks;
  if (pending_.size() >= kEventPieceBytes) flush();
}

void MidiTrackEvents::end(std::int64_t lengthTicks) {
  // The end event waits out any silence after the last note; a length already passed gives a delta
  // of zero.
  PutEndOfTrack(pending_, static_cast<std::uint64_t>(std::max<std::int64_t>(startTick_ + lengthTicks - now_, 0)));
  flush();
}

void MidiTrackEvents::flush() {
  // Counts even with an empty sink, which is how a counting pass measures the track without
  // writing it.
  bytes_ += pending_.size();
  if (sink_) sink_(pending_);
  pending_.clear();
}

}  // namespace melotar
