#pragma once
// A tone output that keeps nothing but the time: the same queue, counters and
// waits as QueuedToneOutput on a virtual clock that runs in step with the
// program, but each wait jumps from one queue entry to the next instead of
// running every playback tick. A song of hours is timed in the time it takes
// to read its notes, and the result is the tick the virtual clock's last
// sound would end on. It can hand on what sounded, one stretch per queue
// entry, as the virtual clock records it. One thread only, no samples.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

#include "common/MusicMacro.h"
#include "sound/ToneOutput.h"
#include "sound/ToneQueue.h"

namespace melotar {

// One queue entry as it sounded: a frequency (0 = silent) from a tick on.
struct ToneStretch {
  int frequencyHz = 0;
  std::int64_t startTick = 0;
  std::int64_t durationTicks = 0;
};

class TimingToneOutput final : public ToneOutput {
 public:
  TimingToneOutput() = default;
  // Hands each stretch on once it has ended (runUntilIdle ends the last).
  explicit TimingToneOutput(std::function<void(const ToneStretch&)> stretchEnded)
      : stretchEnded_(std::move(stretchEnded)) {}

  void playMusic(std::string_view text) override;
  void playTone(int frequencyHz, float durationClockTicks) override;
  int pendingNotes() const override { return notesWaiting_; }
  bool waitForNoPendingNotes(std::chrono::microseconds timeout) override;
  std::chrono::microseconds now() const override;

  // Plays out what is queued, as a speaker does before it stops.
  void runUntilIdle();

  // Playback ticks since the start, sounding or not.
  std::int64_t elapsedTicks() const { return elapsedTicks_; }
  // The tick on which the last sound (note, rest or gap) that started ended,
  // or ends once played out: 0 before any.
  std::int64_t soundEndTick() const { return soundEndTick_; }
  MusicSettings settings() const { return settings_; }

 private:
  // What a wait runs the clock for.
  enum class Until { NoNotesWaiting, LastNoteNearlyDone, RoomInQueue };

  bool ready(Until until) const;
  // Runs ticks until `until` holds or the clock reaches `deadlineTick`
  // (none: -1); returns whether it holds.
  bool waitTicks(Until until, std::int64_t deadlineTick);
  // Ticks from now to the next moment `until` may change.
  std::int64_t ticksToNextChange(Until until) const;
  // Runs `ticks` ticks of the playback tick (fewer when it stops).
  void runTicks(std::int64_t ticks);
  // With the clock just past the tick that starts it: the queue's next entry
  // sounds, and the stretch of the one before has ended.
  void startNextEntry();
  void endStretch();
  void append(const ToneEntry& entry);
  void startPlayback() { running_ = true; }
  std::int64_t deadlineTickAfter(std::chrono::microseconds timeout) const;

  // What parsing a short string did from given settings: the same text from
  // the same settings always does the same (the translators hand over a few
  // strings again and again), so it is parsed once.
  struct ParsedString {
    static constexpr std::size_t kMaxText = 15;
    std::array<char, kMaxText> text{};
    std::uint8_t textBytes = 0;  // 0: the slot is empty
    MusicSettings before;
    MusicSettings after;
    std::array<ToneEntry, 2> entries{};
    int entryCount = 0;
  };
  static constexpr std::size_t kParsedSlots = 256;
  ParsedString* parsedSlot(std::string_view text);
  // Parses `text`, queueing as it goes; remembers the outcome in `slot`
  // when it is short, queued at most two entries and did not fail.
  void parseAndQueue(std::string_view text, ParsedString* slot);

  static constexpr int kStorage = ToneQueue::kCapacity + 1;
  std::array<ToneEntry, kStorage> entries_{};
  int head_ = 0;
  int count_ = 0;
  int notesWaiting_ = 0;
  int ticksLeft_ = 0;  // of the entry sounding
  bool running_ = false;
  std::int64_t elapsedTicks_ = 0;
  std::int64_t soundEndTick_ = 0;
  MusicSettings settings_;
  std::array<ParsedString, kParsedSlots> parsed_{};
  std::function<void(const ToneStretch&)> stretchEnded_;
  ToneStretch sounding_{};  // the entry that started last, while its stretch is open
  bool stretchOpen_ = false;
};

}  // namespace melotar
