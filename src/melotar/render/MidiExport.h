#pragma once
// Songs as a Standard MIDI File (type 1): one track per song in collection
// order after a tempo track, its events made as the song plays and handed on
// (nothing holds a song's notes), at a tempo that makes one MIDI tick one playback
// tick of the tone output (2048/1193180 s), so every note keeps its exact
// start and length. Tones are notes on channel 1 (a square lead); each drum
// is a General MIDI percussion note on channel 10; rests are time. Each
// track begins where its song begins in the render, so the file plays the
// songs one after the other as the sound file does.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "melotar/SongPlayback.h"
#include "music/ZztEngine.h"
#include "sound/SquareWaveSynth.h"

namespace melotar {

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

// Takes notes in time order.
using MidiNoteSink = std::function<void(const MidiNote&)>;

// Turns the tone output's segments into notes, handed to the sink in time
// order: sounding segments are tones; a run of drum steps (three-tick
// segments whose frequencies are a drum row of the drum table: all ten steps
// for jukebox, the sounding ones for notedesk) is one percussion note. Only
// the steps that may still be a drum wait.
class SegmentNoteReader {
 public:
  SegmentNoteReader(Translator translator, MidiNoteSink sink);
  void add(const SoundSegment& segment);
  // Hands on what is still held.
  void finish();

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
  MidiNoteSink sink_;
};

// The notes of the game engine's notes (in game ticks) from `startTick` on,
// handed to `sink`; returns the tick after the last.
std::int64_t AddZztNotes(std::span<const zzt::ZztNote> notes, std::int64_t startTick, const MidiNoteSink& sink);

// Takes the bytes of the file in order, a piece at a time.
using MidiByteSink = std::function<void(std::string_view)>;

// The file's header and its tempo track, for `songTracks` tracks of songs
// after them.
std::string MidiFileStart(std::size_t songTracks);

// A track chunk's header: "MTrk" and the length of the events after it.
std::string MidiTrackHeader(std::uint64_t eventBytes);

// The events of one song's track as they are made: its name and program,
// each note, then its end. They go to the sink in pieces of a bounded size;
// `bytes()` counts all of them, so that a first pass can tell the track
// header's length before a second writes the events.
class MidiTrackEvents {
 public:
  // A track whose song begins at `startTick` of the whole file.
  MidiTrackEvents(const std::string& name, std::int64_t startTick, MidiByteSink sink);
  // Notes in time order; the speaker sounds one thing at a time, so they
  // never overlap.
  void note(const MidiNote& note);
  // The end, `lengthTicks` after the song's start, where its sound ends (so
  // the file lasts as long as the rendered sound, not only to its last note);
  // hands on what is held.
  void end(std::int64_t lengthTicks);
  std::uint64_t bytes() const { return bytes_; }

 private:
  void flush();

  std::int64_t startTick_;
  std::int64_t now_ = 0;  // in the file's ticks: after the last event
  std::string pending_;
  std::uint64_t bytes_ = 0;
  MidiByteSink sink_;
};

}  // namespace melotar
