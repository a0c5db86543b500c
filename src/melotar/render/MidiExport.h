#pragma once
// Songs as a Standard MIDI File (type 1): one track per song in collection
// order after a tempo track, at a tempo that makes one MIDI tick one playback
// tick of the tone output (2048/1193180 s), so every note keeps its exact
// start and length. Tones are notes on channel 1 (a square lead); each drum
// is a General MIDI percussion note on channel 10; rests are time. Each
// track begins where its song begins in the render, so the file plays the
// songs one after the other as the sound file does.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "melotar/SongPlayback.h"
#include "music/ZztEngine.h"
#include "sound/SquareWaveSynth.h"

namespace melotar::cli {

// Ticks per quarter note and microseconds per quarter: 6121 x 2048/1193180 s
// is 10506217 us to within a few parts in 10^12.
inline constexpr int kMidiTicksPerQuarter = 6121;
inline constexpr int kMidiMicrosecondsPerQuarter = 10506217;
// One tick of the game's music (65536/1193182 s) in MIDI ticks.
inline constexpr int kMidiTicksPerGameTick = 32;
inline constexpr int kMidiDrumChannel = 9;  // channel 10
inline constexpr int kMidiToneChannel = 0;
inline constexpr int kMidiSquareLeadProgram = 80;  // "Lead 1 (square)"

// The General MIDI percussion key of a drum digit 0, 1, 2, 4..9.
int MidiDrumKey(int drumDigit);
// The nearest MIDI key of a frequency (A4 = 440 Hz is 69).
int MidiKeyOfFrequency(double frequencyHz);

struct MidiNote {
  std::int64_t startTick = 0;  // from the song's start, in playback ticks
  std::int64_t lengthTicks = 0;
  int channel = kMidiToneChannel;
  int key = 0;
  friend bool operator==(const MidiNote&, const MidiNote&) = default;
};

// Turns the tone output's segments into notes: sounding segments are tones;
// a run of drum steps (three-tick segments whose frequencies are a drum row
// of the drum table: all ten steps for jukebox, the sounding ones for
// notedesk) is one percussion note.
class SegmentNoteReader {
 public:
  explicit SegmentNoteReader(Translator translator);
  void add(const SoundSegment& segment);
  // Hands on what is still held; returns all notes in time order.
  std::vector<MidiNote> finish();

 private:
  void emitOrdinary(const SoundSegment& segment);
  // -1: no drum's steps begin with the pending ones; 0: some might; else the
  // digit + 1 of the drum they are.
  int matchPending() const;

  // Each drum's steps as the translator sounds them, by digit, made once:
  // every step-long segment is held against them.
  struct DrumSteps {
    char digit = '0';
    std::vector<int> frequenciesHz;
  };
  std::vector<DrumSteps> drums_;
  std::vector<SoundSegment> pending_;
  std::vector<MidiNote> notes_;
};

// The notes of the game engine's notes (in game ticks) from `startTick` on;
// returns the tick after the last.
std::int64_t AddZztNotes(std::span<const zzt::ZztNote> notes, std::int64_t startTick, std::vector<MidiNote>& into);

struct MidiTrack {
  std::string name;
  std::int64_t startTick = 0;    // where the song begins in the whole file
  std::int64_t lengthTicks = 0;  // how long it sounds, rests after the last note included
  std::vector<MidiNote> notes;
};

// The whole file. Each track ends where its song's sound ends, so the file
// lasts as long as the rendered sound, not only to the last note.
std::string MidiFileBytes(std::span<const MidiTrack> tracks);

}  // namespace melotar::cli
