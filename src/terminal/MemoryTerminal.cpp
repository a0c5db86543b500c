#include "terminal/MemoryTerminal.h"

#include <utility>

namespace melotar {

MemoryTerminal::MemoryTerminal() = default;

void MemoryTerminal::pushKey(std::string_view key) {
  Scripted entry;
  entry.event.kind = InputEvent::Kind::Key;
  entry.event.key = std::string(key);
  script_.push_back(std::move(entry));
}

void MemoryTerminal::pushKeys(std::initializer_list<std::string_view> keys) {
  for (auto key : keys) pushKey(key);
}

void MemoryTerminal::pushText(std::string_view text) {
  for (char c : text) pushKey(std::string_view(&c, 1));
}

void MemoryTerminal::pushWheel(int row, int col, bool down) {
  Scripted entry;
  entry.event.kind = InputEvent::Kind::Mouse;
  entry.event.mouse = MouseClick{row, col, false, down ? MouseClick::Button::WheelDown : MouseClick::Button::WheelUp};
  script_.push_back(std::move(entry));
}

void MemoryTerminal::pushClick(int row, int col, bool doubleClick) {
  Scripted entry;
  entry.event.kind = InputEvent::Kind::Mouse;
  entry.event.mouse = MouseClick{row, col, doubleClick};
  script_.push_back(std::move(entry));
}

void MemoryTerminal::pushIdle(std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) script_.push_back(Scripted{true, {}});
}

std::size_t MemoryTerminal::pendingEvents() const { return script_.size(); }

void MemoryTerminal::setIdleLimit(std::size_t limit) { idleLimit_ = limit; }
std::size_t MemoryTerminal::idleLimit() const { return idleLimit_; }

void MemoryTerminal::noteEmptyAnswer(const char* what) {
  ++emptyAnswersInARow_;
  if (idleLimit_ != 0 && emptyAnswersInARow_ > idleLimit_) {
    throw ScriptExhausted(std::string("MemoryTerminal: ") + what + " polled past the end of the key script " +
                          std::to_string(idleLimit_) + " times");
  }
}

std::string MemoryTerminal::readKey() {
  while (!script_.empty()) {
    Scripted entry = std::move(script_.front());
    script_.pop_front();
    if (entry.idle) return {};
    if (entry.event.kind == InputEvent::Kind::Key) {
      emptyAnswersInARow_ = 0;
      keysRead_.push_back(entry.event.key);
      return entry.event.key;
    }
  }
  noteEmptyAnswer("readKey");
  return {};
}

std::string MemoryTerminal::waitKey() {
  while (!script_.empty()) {
    Scripted entry = std::move(script_.front());
    script_.pop_front();
    if (!entry.idle && entry.event.kind == InputEvent::Kind::Key) {
      emptyAnswersInARow_ = 0;
      keysRead_.push_back(entry.event.key);
      return entry.event.key;
    }
  }
  throw ScriptExhausted("MemoryTerminal: waitKey past the end of the key script");
}

void MemoryTerminal::present(const TextScreen& screen) {
  presented_ = screen;
  ++presentCount_;
}

std::optional<InputEvent> MemoryTerminal::waitEvent(std::chrono::milliseconds timeout) {
  if (!script_.empty()) {
    Scripted entry = std::move(script_.front());
    script_.pop_front();
    if (!entry.idle) {
      emptyAnswersInARow_ = 0;
      if (entry.event.kind == InputEvent::Kind::Key) keysRead_.push_back(entry.event.key);
      return entry.event;
    }
    waited_ += timeout;
    return std::nullopt;
  }
  waited_ += timeout;
  noteEmptyAnswer("waitEvent");
  return std::nullopt;
}

const TextScreen& MemoryTerminal::presented() const { return presented_; }
std::size_t MemoryTerminal::presentCount() const { return presentCount_; }
const std::vector<std::string>& MemoryTerminal::keysRead() const { return keysRead_; }
std::chrono::milliseconds MemoryTerminal::waitedTime() const { return waited_; }

}  // namespace melotar
