#include "sound/TimingToneOutput.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "common/RunTimeError.h"
#include "sound/QueuedToneOutput.h"
#include "sound/Speaker.h"

namespace melotar {

namespace {
constexpr std::int64_t kNoDeadline = -1;
constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;

constexpr std::int64_t kMostInWord = std::numeric_limits<std::int64_t>::max();
// Beyond these the times are worked out in 128 bits: ticks whose microseconds
// a 64-bit product can form, and microseconds whose tick a product can.
constexpr std::int64_t kMostTicksInWord = kMostInWord / (kTickDivisor * kMicrosecondsPerSecond);
constexpr std::int64_t kMostMicrosInWord = (kMostInWord - kTickDivisor * kMicrosecondsPerSecond) / kTimerInputHz;

// An entry always lasts at least one tick, as in the tone queue.
int entryTicks(const ToneEntry& entry) { return entry.ticks > 0 ? entry.ticks : 1; }
}  // namespace

void TimingToneOutput::playMusic(std::string_view text) {
  ParsedString* slot = parsedSlot(text);
  if (slot != nullptr && slot->textBytes == text.size() && slot->before == settings_ &&
      std::string_view(slot->text.data(), slot->textBytes) == text) {
    settings_ = slot->after;
    for (int i = 0; i < slot->entryCount; ++i) append(slot->entries[static_cast<std::size_t>(i)]);
    if (slot->entryCount > 0) startPlayback();
  } else {
    parseAndQueue(text, slot);
  }
  if (!settings_.background) waitTicks(Until::LastNoteNearlyDone, kNoDeadline);
}

TimingToneOutput::ParsedString* TimingToneOutput::parsedSlot(std::string_view text) {
  if (text.empty() || text.size() > ParsedString::kMaxText) return nullptr;
  // FNV-1a over the text and the settings it starts from.
  std::uint32_t hash = 2166136261u;
  const auto mix = [&](std::uint32_t value) { hash = (hash ^ value) * 16777619u; };
  for (const char c : text) mix(static_cast<unsigned char>(c));
  mix(static_cast<std::uint32_t>(settings_.tempo));
  mix(static_cast<std::uint32_t>(settings_.noteLength));
  mix(static_cast<std::uint32_t>(settings_.octave));
  mix(static_cast<std::uint32_t>(settings_.articulation));
  mix(settings_.background ? 1u : 0u);
  return &parsed_[hash % kParsedSlots];
}

void TimingToneOutput::parseAndQueue(std::string_view text, ParsedString* slot) {
  const MusicSettings before = settings_;
  std::array<ToneEntry, 2> entries{};
  int entryCount = 0;
  ParseMusicMacroAndStart(
      text, settings_,
      [&](std::span<const ToneEntry> parts) {
        for (const ToneEntry& entry : parts) {
          if (entryCount < static_cast<int>(entries.size())) entries[static_cast<std::size_t>(entryCount)] = entry;
          ++entryCount;
          append(entry);
        }
      },
      [&] { startPlayback(); });
  if (slot == nullptr || entryCount > static_cast<int>(entries.size())) return;
  std::copy(text.begin(), text.end(), slot->text.begin());
  slot->textBytes = static_cast<std::uint8_t>(text.size());
  slot->before = before;
  slot->after = settings_;
  slot->entries = entries;
  slot->entryCount = entryCount;
}

void TimingToneOutput::playTone(int frequencyHz, float durationClockTicks) {
  if (!QueuedToneOutput::toneAllowed(frequencyHz, durationClockTicks))
    throw RunTimeError(err::kIllegalFunctionCall, "playTone");
  if (durationClockTicks == 0.0f) {
    head_ = 0;
    count_ = 0;
    notesWaiting_ = 0;
    ticksLeft_ = 0;
    running_ = false;
    return;
  }
  const int units = QueuedToneOutput::toneUnits(durationClockTicks);
  if (units == 0) return;
  if (!settings_.background) waitTicks(Until::LastNoteNearlyDone, kNoDeadline);
  append(ToneEntry{true, static_cast<std::uint16_t>(ticksForUnits(units)), frequencyHz});
  startPlayback();
}

bool TimingToneOutput::waitForNoPendingNotes(std::chrono::microseconds timeout) {
  if (notesWaiting_ == 0) return true;
  if (!running_) return waitTicks(Until::NoNotesWaiting, deadlineTickAfter(timeout));
  const std::int64_t deadlineTick = deadlineTickAfter(timeout);
  // A note waits in the queue, so the tick runs and each step below starts
  // the next entry, the only moment the count of waiting notes changes.
  while (notesWaiting_ > 0) {
    const std::int64_t toNextStart = std::max(ticksLeft_, 1);
    if (elapsedTicks_ + toNextStart > deadlineTick) return waitTicks(Until::NoNotesWaiting, deadlineTick);
    elapsedTicks_ += toNextStart;
    // The sounding entry's countdown ticks, run in one step, sounded on.
    if (ticksLeft_ > 0) soundEndTick_ = elapsedTicks_ - 1;
    startNextEntry();
  }
  return true;
}

std::chrono::microseconds TimingToneOutput::now() const {
  if (elapsedTicks_ <= kMostTicksInWord) return ticksToMicroseconds(elapsedTicks_);
  // Wider than the tick count itself, so that a clock of years cannot overflow.
  const __int128 micros = static_cast<__int128>(elapsedTicks_) * kTickDivisor * kMicrosecondsPerSecond / kTimerInputHz;
  return std::chrono::microseconds(static_cast<std::int64_t>(std::min<__int128>(micros, kMostInWord)));
}

void TimingToneOutput::runUntilIdle() {
  while (running_) runTicks(std::numeric_limits<std::int64_t>::max());
  endStretch();
}

void TimingToneOutput::endStretch() {
  if (!stretchOpen_) return;
  stretchOpen_ = false;
  sounding_.durationTicks = soundEndTick_ - sounding_.startTick;
  if (stretchEnded_) stretchEnded_(sounding_);
}

std::int64_t TimingToneOutput::deadlineTickAfter(std::chrono::microseconds timeout) const {
  // The first tick whose time (as now() gives it) is at or past the deadline.
  const std::int64_t perTick = kTickDivisor * kMicrosecondsPerSecond;
  const std::int64_t nowUs = now().count();
  if (timeout.count() <= kMostMicrosInWord && nowUs <= kMostMicrosInWord - timeout.count()) {
    const std::int64_t deadline = nowUs + timeout.count();
    if (deadline <= 0) return 0;
    return (deadline * kTimerInputHz + perTick - 1) / perTick;
  }
  const __int128 deadline = static_cast<__int128>(nowUs) + timeout.count();
  if (deadline <= 0) return 0;
  const __int128 tick = (deadline * kTimerInputHz + perTick - 1) / perTick;
  return static_cast<std::int64_t>(std::min<__int128>(tick, kMostInWord));
}

bool TimingToneOutput::ready(Until until) const {
  switch (until) {
    case Until::NoNotesWaiting: return notesWaiting_ == 0;
    case Until::LastNoteNearlyDone: return notesWaiting_ == 0 && ticksLeft_ <= 1;
    case Until::RoomInQueue: return count_ < ToneQueue::kCapacity;
  }
  return true;
}

std::int64_t TimingToneOutput::ticksToNextChange(Until until) const {
  // The sounding entry's last tick starts the next one; from a stopped
  // queue the first tick does.
  const std::int64_t toNextStart = std::max(ticksLeft_, 1);
  if (until == Until::LastNoteNearlyDone && notesWaiting_ == 0) return std::max(ticksLeft_ - 1, 1);
  return toNextStart;
}

bool TimingToneOutput::waitTicks(Until until, std::int64_t deadlineTick) {
  while (!ready(until)) {
    if (deadlineTick != kNoDeadline && elapsedTicks_ >= deadlineTick) return false;
    if (!running_) {
      if (deadlineTick == kNoDeadline) throw std::logic_error("TimingToneOutput: waiting with the tick stopped");
      elapsedTicks_ = std::max(elapsedTicks_, deadlineTick);
      return ready(until);
    }
    std::int64_t ticks = ticksToNextChange(until);
    if (deadlineTick != kNoDeadline) ticks = std::min(ticks, deadlineTick - elapsedTicks_);
    runTicks(ticks);
  }
  return true;
}

void TimingToneOutput::runTicks(std::int64_t ticks) {
  while (ticks > 0 && running_) {
    if (ticksLeft_ > 1) {
      // Ticks that only count the sounding entry down.
      const std::int64_t countDown = std::min<std::int64_t>(ticks, ticksLeft_ - 1);
      ticksLeft_ -= static_cast<int>(countDown);
      elapsedTicks_ += countDown;
      soundEndTick_ = elapsedTicks_;
      ticks -= countDown;
      continue;
    }
    // This tick ends the sounding entry: the next one starts, or the queue
    // has run dry and the tick stops.
    ticksLeft_ = 0;
    ++elapsedTicks_;
    --ticks;
    if (count_ == 0) {
      running_ = false;
      break;
    }
    startNextEntry();
  }
}

void TimingToneOutput::startNextEntry() {
  const ToneEntry& next = entries_[static_cast<std::size_t>(head_)];
  head_ = head_ + 1 == kStorage ? 0 : head_ + 1;
  --count_;
  if (next.isNote) --notesWaiting_;
  ticksLeft_ = entryTicks(next);
  endStretch();
  if (stretchEnded_) {
    sounding_ = ToneStretch{next.frequencyHz, elapsedTicks_ - 1, 0};
    stretchOpen_ = true;
  }
  soundEndTick_ = elapsedTicks_;
}

void TimingToneOutput::append(const ToneEntry& entry) {
  if (count_ >= ToneQueue::kCapacity) {
    startPlayback();
    waitTicks(Until::RoomInQueue, kNoDeadline);
  }
  entries_[static_cast<std::size_t>((head_ + count_) % kStorage)] = entry;
  ++count_;
  if (entry.isNote) ++notesWaiting_;
}

}  // namespace melotar
