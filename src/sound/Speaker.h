#pragma once
// The sink that QueuedToneOutput drives, in the manner of a small output table:
// open / start / stop / close. A speaker owns the clock: once started it calls
// its listener's onTick() 582.6 times per second (every 2048/1193180 s) and
// plays the frequency the tick hands back as a square wave. Waiting for the
// queue is also delegated to the speaker, because only the speaker knows how
// its time passes: a real-time speaker blocks on the condition variable, the
// virtual clock runs the ticks itself, so a wait costs no real time.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "sound/TimerClock.h"

namespace melotar {

// The players' words for sound trouble, short enough for jukebox's status
// row (18 cells) and notedesk's level label (12).
inline constexpr std::string_view kNoSoundDevice = "No sound device";
inline constexpr std::string_view kSoundDeviceLost = "Sound lost";

// Microseconds from the start of tick 0 to the start of tick `ticks`.
constexpr std::chrono::microseconds ticksToMicroseconds(std::int64_t ticks) {
  return std::chrono::microseconds(ticks * kTickDivisor * 1'000'000 / kTimerInputHz);
}

// What one tick leaves sounding.
struct TickOutcome {
  int frequencyHz = 0;        // 0: silent
  bool keepTicking = false;   // false: the queue ran dry; stop the tick
  bool entryStarted = false;  // this tick began a new queue entry
  // Ticks after this one that change nothing but the countdown of the entry
  // now sounding. A clock that makes no sound may run them late, in one go,
  // and so wake up once per entry instead of once per tick.
  std::int64_t quietTicksAfter = 0;
};

class TickListener {
 public:
  virtual ~TickListener() = default;
  // One playback tick, called from the speaker's clock (any thread).
  virtual TickOutcome onTick() = 0;
};

class Speaker {
 public:
  virtual ~Speaker() = default;

  // Attaches the listener; ticks begin only after start().
  virtual void open(TickListener& listener) = 0;
  // Stops the tick and detaches; no onTick() runs after it returns.
  virtual void close() = 0;
  // Runs the tick (no effect while it runs). From a stopped speaker the first
  // tick comes at once, then one every tick period.
  virtual void start() = 0;
  // Stops the tick and silences at once.
  virtual void stop() = 0;

  // Time on this speaker's clock since it was made.
  virtual std::chrono::microseconds now() const = 0;

  // Waits until ready() holds or `deadline` (on now()'s scale) has passed.
  // `lock` holds the mutex that guards what ready() reads; the listener
  // notifies `changed` whenever ready() may have become true. Returns ready().
  virtual bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                         const std::function<bool()>& ready, std::optional<std::chrono::microseconds> deadline) = 0;

  // Ticks the speaker may run ahead of the program: a device renders a whole
  // block at once, and the program needs a moment to wake. The tone output
  // shows the program its queue this many ticks ahead and releases its waits
  // by that view, so what the program queues next is in before the speaker
  // reaches it. 0 for a clock that runs in step with the program.
  virtual int leadTicks() const { return 0; }

  // A line for the user once the program has ended, say when a recording
  // was cut short; empty when there is nothing to tell.
  virtual std::string closingNotice() const { return {}; }

  // A few words for the screen while the sound cannot be heard (a device
  // lost while playing); empty while all is well. Safe from any thread.
  virtual std::string soundTrouble() const { return {}; }

  // A factor on every sample the speaker makes: 1 is the normal level, 0
  // silence. Only loudness changes; the tick and every wait run as before.
  // Safe from any thread; a device takes it up with its next block.
  void setGain(float gain) { gain_.store(gain, std::memory_order_relaxed); }
  float gain() const { return gain_.load(std::memory_order_relaxed); }

 private:
  std::atomic<float> gain_{1.0f};
};

}  // namespace melotar
