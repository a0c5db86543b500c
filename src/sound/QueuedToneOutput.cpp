#include "sound/QueuedToneOutput.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/RunTimeError.h"
#include "common/StopRequest.h"

namespace melotar {

namespace {
constexpr double kUnitsPerClockTick = 22.0;

// The end of the program waits for the speaker to play its lead for at most
// twice the lead's time and this much more, so an ending stays prompt.
constexpr std::chrono::milliseconds kEndingSlack{10};

}  // namespace

QueuedToneOutput::QueuedToneOutput(Speaker& speaker)
    : speaker_(speaker), leadTicks_(std::clamp(speaker.leadTicks(), 0, ToneQueue::kMaxLeadTicks)) {
  speaker_.open(*this);
}

QueuedToneOutput::QueuedToneOutput(std::unique_ptr<Speaker> speaker)
    : ownedSpeaker_(std::move(speaker)),
      speaker_(ownedSpeaker_ ? *ownedSpeaker_ : throw std::invalid_argument("QueuedToneOutput: no speaker")),
      leadTicks_(std::clamp(speaker_.leadTicks(), 0, ToneQueue::kMaxLeadTicks)) {
  speaker_.open(*this);
}

QueuedToneOutput::~QueuedToneOutput() {
  {
    std::unique_lock lock(mutex_);
    // The program ends where its view stands: the speaker plays the lead it
    // rendered behind that view, and no further. One stopped from outside
    // ends at once.
    if (playing_ && leadTicks_ > 0 && stopRequested() == 0) {
      endAfterTicks_ = leadTicks_;
      try {
        speaker_.waitUntil(
            lock, changed_, [this] { return !playing_; },
            speaker_.now() + 2 * ticksToMicroseconds(leadTicks_) + kEndingSlack);
      } catch (...) {
        // The stop action of a request that came meanwhile: the ending is
        // under way already.
      }
    }
    queue_.clear();
    playing_ = false;
  }
  // Without the mutex: closing waits for a tick in flight, which needs it.
  speaker_.stop();
  speaker_.close();
}

void QueuedToneOutput::playMusic(std::string_view text) {
  std::unique_lock lock(mutex_);
  ParseMusicMacroAndStart(
      text, settings_,
      [&](std::span<const ToneEntry> entries) {
        for (const ToneEntry& entry : entries) appendWaitingForRoom(lock, entry);
      },
      [&] { startPlayback(); });
  if (!settings_.background) waitForLastNote(lock);
}

void QueuedToneOutput::playTone(int frequencyHz, float durationClockTicks) {
  if (!toneAllowed(frequencyHz, durationClockTicks)) throw RunTimeError(err::kIllegalFunctionCall, "playTone");

  std::unique_lock lock(mutex_);
  if (durationClockTicks == 0.0f) {
    queue_.clear();
    stopPlayback();
    changed_.notify_all();
    return;
  }
  int units = toneUnits(durationClockTicks);
  if (units == 0) return;
  if (!settings_.background) waitForLastNote(lock);
  appendWaitingForRoom(lock, ToneEntry{true, static_cast<std::uint16_t>(ticksForUnits(units)), frequencyHz});
  startPlayback();
}

int QueuedToneOutput::pendingNotes() const {
  std::lock_guard lock(mutex_);
  return view().notesWaiting;
}

bool QueuedToneOutput::waitForNoPendingNotes(std::chrono::microseconds timeout) {
  std::unique_lock lock(mutex_);
  if (view().notesWaiting == 0) return true;
  auto deadline = speaker_.now() + timeout;
  return speaker_.waitUntil(
      lock, changed_, [this] { return view().notesWaiting == 0; }, deadline);
}

std::chrono::microseconds QueuedToneOutput::now() const { return speaker_.now(); }

void QueuedToneOutput::setWaitWatch(std::function<void()> watch, std::chrono::microseconds interval) {
  std::lock_guard lock(mutex_);
  waitWatch_ = std::move(watch);
  waitWatchInterval_ = std::max(interval, std::chrono::microseconds(1));
}

void QueuedToneOutput::waitWatched(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready) {
  if (!waitWatch_) {
    speaker_.waitUntil(lock, changed_, ready, std::nullopt);
    return;
  }
  // A copy: the watch may end the watching from inside.
  const std::function<void()> watch = waitWatch_;
  while (!speaker_.waitUntil(lock, changed_, ready, speaker_.now() + waitWatchInterval_)) {
    // Without the lock, so that the watch may call on this output (to empty
    // the queue) and the tick goes on meanwhile.
    lock.unlock();
    watch();
    lock.lock();
  }
}

bool QueuedToneOutput::waitUntilIdle(std::chrono::microseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!playing_) return true;
  auto deadline = speaker_.now() + timeout;
  return speaker_.waitUntil(
      lock, changed_, [this] { return !playing_; }, deadline);
}

ToneQueue::View QueuedToneOutput::view() const { return queue_.viewAhead(leadTicks_); }

MusicSettings QueuedToneOutput::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

int QueuedToneOutput::queuedEntries() const {
  std::lock_guard lock(mutex_);
  return view().size;
}

int QueuedToneOutput::ticksLeft() const {
  std::lock_guard lock(mutex_);
  return view().ticksLeft;
}

bool QueuedToneOutput::playing() const {
  std::lock_guard lock(mutex_);
  return playing_;
}

int QueuedToneOutput::toneUnits(float durationClockTicks) {
  // nearbyint rounds halves to the even neighbour in the default mode.
  double units = std::nearbyint(static_cast<double>(durationClockTicks) * kUnitsPerClockTick);
  return units > kMaxUnits ? kMaxUnits : static_cast<int>(units);
}

TickOutcome QueuedToneOutput::onTick() {
  std::lock_guard lock(mutex_);
  if (!playing_) return TickOutcome{};
  if (endAfterTicks_ == 0) {
    playing_ = false;
    changed_.notify_all();
    return TickOutcome{};
  }
  TickOutcome outcome = queue_.tick();
  if (endAfterTicks_ > 0) {
    --endAfterTicks_;
    outcome.quietTicksAfter = 0;
  }
  const ToneQueue::View seen = view();
  // The program's view changes when an entry starts in it.
  bool wake = seen.entriesStarted != viewEntriesStarted_;
  viewEntriesStarted_ = seen.entriesStarted;
  if (!outcome.keepTicking) {
    playing_ = false;
    wake = true;
  }
  if (seen.lastNoteNearlyDone()) {
    ++nearlyDoneCount_;
    wake = true;
  }
  // A clock may skip ahead only while neither the sounding entry nor the
  // program's view reaches a tick that matters.
  const std::int64_t viewQuiet = seen.ticksLeft > 2 ? seen.ticksLeft - 2 : 0;
  outcome.quietTicksAfter = std::min(outcome.quietTicksAfter, viewQuiet);
  if (wake) changed_.notify_all();
  return outcome;
}

void QueuedToneOutput::appendWaitingForRoom(std::unique_lock<std::mutex>& lock, const ToneEntry& entry) {
  if (view().full()) {
    startPlayback();
    waitWatched(lock, [this] { return !view().full(); });
  }
  queue_.push(entry);
}

void QueuedToneOutput::waitForLastNote(std::unique_lock<std::mutex>& lock) {
  if (view().lastNoteNearlyDone()) return;
  std::uint64_t seen = nearlyDoneCount_;
  waitWatched(lock, [&] { return nearlyDoneCount_ != seen || view().lastNoteNearlyDone(); });
}

void QueuedToneOutput::startPlayback() {
  if (playing_) return;
  playing_ = true;
  speaker_.start();
}

void QueuedToneOutput::stopPlayback() {
  playing_ = false;
  speaker_.stop();
}

}  // namespace melotar
