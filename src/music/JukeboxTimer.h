#pragma once
// Jukebox's playing time of music lines, worked out from the translator's
// note lengths without a tone output: no music macro strings are formed or
// parsed, no queue is kept. The translator plays every symbol in background
// mode and then waits only until its last note has started, and the line
// start waits at most until the last tick of what sounds; so the tone queue
// never runs dry between the first entry and the last, every entry starts on
// the tick the one before it ends, and the time is the sum of the entries'
// lengths: the tick the virtual clock's last sound ends on. What sounded can
// be handed on, one stretch per queue entry, as TimingToneOutput does.
#include <cstdint>
#include <functional>
#include <string_view>

#include "common/MusicMacro.h"
#include "music/TranslatorState.h"
#include "sound/TimingToneOutput.h"

namespace melotar {

class JukeboxTimer {
 public:
  using StretchEnded = std::function<void(const ToneStretch&)>;

  JukeboxTimer();
  // Hands on each stretch as it is queued, in the order it sounds.
  explicit JukeboxTimer(StretchEnded stretchEnded);

  // StartMusicLine: the line-start string and the notation state reset.
  void startLine(TranslatorState& state);
  // PlaySymbol without meters to redraw.
  void playSymbol(TranslatorState& state, std::string_view musicLine, std::int32_t& symbolPosition);
  // PlaySymbol for each position from `first` to `last` (1-based) of the
  // line, as the line loop goes; returns the position after the last played.
  std::int32_t playSymbols(TranslatorState& state, std::string_view musicLine, std::int32_t first, std::int32_t last);
  // A music macro string handed to the tone output as it is (the rest
  // between songs); throws RunTimeError 5 as the tone output does.
  void playMusic(std::string_view text);

  // The tick on which the last sound ends, once played out: 0 before any.
  std::int64_t soundEndTick() const { return queuedTicks_; }
  // Where the clock stands once everything has played out.
  // (Every entry lasts a tick or more.)
  std::int64_t elapsedTicks() const { return queuedTicks_ > 0 ? queuedTicks_ + 1 : 0; }
  // The tone output's settings after what was played.
  MusicSettings settings() const { return settings_; }

  struct Tables;

 private:
  template <bool kKeepStretches>
  class Receiver;
  template <bool kKeepStretches>
  std::int32_t playSymbolsInto(TranslatorState& state, std::string_view musicLine, std::int32_t first,
                               std::int32_t last);

  void queue(int ticks, int frequencyHz) {
    if (stretchEnded_) stretchEnded_(ToneStretch{frequencyHz, queuedTicks_, ticks});
    queuedTicks_ += ticks;
  }
  // Parses a string the quick way cannot take, queueing what it plays; a
  // string refused as an illegal function call queues nothing more.
  void parseRefusing(std::string_view text);
  void updateQuickLengths();

  const Tables& tables_;
  StretchEnded stretchEnded_;
  MusicSettings settings_;
  // Whether the tempo and articulation are the line start's, the ones the
  // note length tables hold.
  bool quickLengths_ = false;
  std::int64_t queuedTicks_ = 0;
};

}  // namespace melotar
