#pragma once
// A Terminal in memory for tests: keys and mouse clicks come from a script,
// and every present keeps a copy of the screen as it was shown.
//
// Reading past the end of the script never hangs a test:
// - waitKey() on an exhausted script throws ScriptExhausted;
// - readKey() returns "" and waitEvent() returns nullopt (as a real terminal
//   with no input would), but after idleLimit() such empty answers in a row
//   past the end of the script they throw ScriptExhausted too, so a polling
//   loop that the script never ends fails instead of spinning for ever.
#include <chrono>
#include <cstddef>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/Terminal.h"

namespace melotar {

class ScriptExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MemoryTerminal : public Terminal {
 public:
  static constexpr std::size_t kDefaultIdleLimit = 100000;

  MemoryTerminal();

  // Script. Events are taken in the order they were pushed.
  void pushKey(std::string_view key);  // one DOS key string
  void pushKeys(std::initializer_list<std::string_view> keys);
  void pushText(std::string_view text);  // one key per byte
  void pushClick(int row, int col, bool doubleClick = false);
  void pushWheel(int row, int col, bool down);
  // `count` polls that find no input: readKey() gives "", waitEvent() times
  // out; waitKey() passes over them.
  void pushIdle(std::size_t count = 1);
  // Scripted events not taken yet (idle polls included).
  std::size_t pendingEvents() const;

  void setIdleLimit(std::size_t limit);  // 0: no limit
  std::size_t idleLimit() const;

  // KeySource / Terminal. readKey and waitKey pass over mouse clicks, as a
  // keyboard does.
  std::string readKey() override;
  std::string waitKey() override;
  void present(const TextScreen& screen) override;
  std::optional<InputEvent> waitEvent(std::chrono::milliseconds timeout) override;

  // What was shown.
  const TextScreen& presented() const;  // a blank screen before the first present
  std::size_t presentCount() const;
  // Keys taken from the script so far, in order (for checks and messages).
  const std::vector<std::string>& keysRead() const;
  // Total of the timeouts of waitEvent calls that timed out (virtual time).
  std::chrono::milliseconds waitedTime() const;

 private:
  struct Scripted {
    bool idle = false;
    InputEvent event;
  };
  std::deque<Scripted> script_;
  TextScreen presented_;
  std::size_t presentCount_ = 0;
  std::vector<std::string> keysRead_;
  std::chrono::milliseconds waited_{0};
  std::size_t idleLimit_ = kDefaultIdleLimit;
  std::size_t emptyAnswersInARow_ = 0;

  void noteEmptyAnswer(const char* what);
};

}  // namespace melotar
