#pragma once
// A ToneOutput for tests: records every call in order and plays nothing.
// Tests choose what pendingNotes() reports, whether waits succeed, and which
// music strings fail with RunTimeError 5, then inspect calls().
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/RunTimeError.h"
#include "sound/ToneOutput.h"

namespace melotar::testing {

struct MusicCall {
  std::string text;
  bool operator==(const MusicCall&) const = default;
};

struct ToneCall {
  int frequencyHz = 0;
  float durationClockTicks = 0;
  bool operator==(const ToneCall&) const = default;
};

using ToneOutputCall = std::variant<MusicCall, ToneCall>;

class RecordingToneOutput : public ToneOutput {
 public:
  void playMusic(std::string_view text) override {
    std::string copy(text);
    int failure = 0;
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(MusicCall{copy});
      if (const auto found = failingMusic_.find(copy); found != failingMusic_.end()) {
        failure = found->second;
      } else if (failWhen_ && failWhen_(copy)) {
        failure = err::kIllegalFunctionCall;
      }
    }
    if (failure != 0) throw RunTimeError(failure, "playMusic");
  }

  void playTone(int frequencyHz, float durationClockTicks) override {
    std::lock_guard lock(mutex_);
    calls_.push_back(ToneCall{frequencyHz, durationClockTicks});
  }

  int pendingNotes() const override {
    std::lock_guard lock(mutex_);
    ++pendingQueries_;
    return pendingNotes_;
  }

  // Returns at once: true (and pendingNotes() drops to 0) unless the test
  // asked waits to time out, in which case the clock advances by `timeout`.
  bool waitForNoPendingNotes(std::chrono::microseconds timeout) override {
    std::lock_guard lock(mutex_);
    ++waits_;
    if (waitsTimeOut_) {
      nowUs_ += timeout;
      return pendingNotes_ == 0;
    }
    pendingNotes_ = 0;
    return true;
  }

  std::chrono::microseconds now() const override {
    std::lock_guard lock(mutex_);
    return nowUs_;
  }

  // --- test controls ---
  void setPendingNotes(int count) {
    std::lock_guard lock(mutex_);
    pendingNotes_ = count;
  }
  void setWaitsTimeOut(bool timeOut) {
    std::lock_guard lock(mutex_);
    waitsTimeOut_ = timeOut;
  }
  void advanceClock(std::chrono::microseconds by) {
    std::lock_guard lock(mutex_);
    nowUs_ += by;
  }
  // playMusic(text) records the call and then throws RunTimeError 5 (the
  // tone output refusing the string), or the error number given.
  void failOnMusic(std::string text, int errorNumber = err::kIllegalFunctionCall) {
    std::lock_guard lock(mutex_);
    failingMusic_[std::move(text)] = errorNumber;
  }
  // Same, for every string the predicate accepts.
  void failMusicWhen(std::function<bool(const std::string&)> predicate) {
    std::lock_guard lock(mutex_);
    failWhen_ = std::move(predicate);
  }

  // --- inspection ---
  std::vector<ToneOutputCall> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // How many calls there were, without copying them.
  std::size_t callCount() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
  }
  std::vector<std::string> musicStrings() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& call : calls_)
      if (auto* music = std::get_if<MusicCall>(&call)) out.push_back(music->text);
    return out;
  }
  std::vector<ToneCall> tones() const {
    std::lock_guard lock(mutex_);
    std::vector<ToneCall> out;
    for (const auto& call : calls_)
      if (auto* tone = std::get_if<ToneCall>(&call)) out.push_back(*tone);
    return out;
  }
  int waitCount() const {
    std::lock_guard lock(mutex_);
    return waits_;
  }
  int pendingQueryCount() const {
    std::lock_guard lock(mutex_);
    return pendingQueries_;
  }
  void clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<ToneOutputCall> calls_;
  std::map<std::string, int> failingMusic_;
  std::function<bool(const std::string&)> failWhen_;
  int pendingNotes_ = 0;
  bool waitsTimeOut_ = false;
  int waits_ = 0;
  mutable int pendingQueries_ = 0;
  std::chrono::microseconds nowUs_{0};
};

}  // namespace melotar::testing
