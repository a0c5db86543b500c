// QueuedToneOutput with its tick on another thread, as with the real
// speakers, but ticking as fast as it can instead of at 582.6 Hz: the
// program side must wait on the condition variable, never miss a wakeup, and
// share the queue with the tick without a data race.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/QueuedToneOutput.h"
#include "common/RunTimeError.h"
#include "platform/RealTimeSpeaker.h"
#include "platform/TickGate.h"

namespace melotar {
namespace {

class FreeRunningSpeaker final : public RealTimeSpeaker {
 public:
  ~FreeRunningSpeaker() override { close(); }
  void open(TickListener& listener) override {
    listener_ = &listener;
    quit_ = false;
    thread_ = std::thread([this] {
      while (!quit_.load()) {
        if (!gate_.running()) {
          std::this_thread::yield();
          continue;
        }
        TickRecorder recorder(*listener_, *this);
        gate_.tick(recorder);
      }
    });
  }
  void close() override {
    if (!thread_.joinable()) return;
    quit_ = true;
    thread_.join();
  }
  void start() override { gate_.start(); }
  void stop() override { gate_.stop(); }

  std::vector<int> startedFrequencies() const {
    std::lock_guard lock(recordMutex_);
    return started_;
  }

 private:
  // Notes the frequency of every entry that a tick starts.
  struct TickRecorder : TickListener {
    TickRecorder(TickListener& inner, FreeRunningSpeaker& owner) : inner(inner), owner(owner) {}
    TickOutcome onTick() override {
      TickOutcome outcome = inner.onTick();
      if (outcome.entryStarted) {
        std::lock_guard lock(owner.recordMutex_);
        owner.started_.push_back(outcome.frequencyHz);
      }
      return outcome;
    }
    TickListener& inner;
    FreeRunningSpeaker& owner;
  };

  TickGate gate_;
  TickListener* listener_ = nullptr;
  std::atomic<bool> quit_{false};
  std::thread thread_;
  mutable std::mutex recordMutex_;
  std::vector<int> started_;
};

TEST(ToneOutputThreadsTest, ForegroundNotesPlayInOrderThroughAFullQueue) {
  FreeRunningSpeaker speaker;
  std::vector<int> expected;
  {
    QueuedToneOutput out(speaker);
    out.playMusic("T255 L64 MS");
    for (int round = 0; round < 30; ++round) {
      out.playMusic("CDEFGAB");  // 14 entries per call, foreground
      for (int hz : {1047, 0, 1175, 0, 1319, 0, 1397, 0, 1568, 0, 1760, 0, 1976, 0}) expected.push_back(hz);
      EXPECT_EQ(out.pendingNotes(), 0);
    }
    out.playMusic("MB" + std::string(60, 'C'));  // background through a full queue
    for (int i = 0; i < 60; ++i) {
      expected.push_back(1047);
      expected.push_back(0);
    }
    EXPECT_TRUE(out.waitForNoPendingNotes(std::chrono::seconds(30)));
    out.playMusic("MF");
  }
  // The gap of the last note may be cut short by the destructor's silence.
  auto started = speaker.startedFrequencies();
  if (started.size() == expected.size() - 1) expected.pop_back();
  EXPECT_EQ(started, expected);
}

TEST(ToneOutputThreadsTest, TonesAndSilencingWhileTheTickRuns) {
  FreeRunningSpeaker speaker;
  QueuedToneOutput out(speaker);
  out.playMusic("MB");
  for (int round = 0; round < 200; ++round) {
    for (int i = 0; i < 10; ++i) out.playTone(100 + i, 0.1f);
    if (round % 3 == 0) {
      out.playTone(0, 0.0f);  // silence mid-run
      EXPECT_EQ(out.pendingNotes(), 0);
    }
    int pending = out.pendingNotes();
    EXPECT_GE(pending, 0);
    EXPECT_LE(pending, ToneQueue::kCapacity);
  }
  EXPECT_TRUE(out.waitForNoPendingNotes(std::chrono::seconds(30)));
  EXPECT_THROW(out.playTone(20, 1.0f), RunTimeError);
}

}  // namespace
}  // namespace melotar
