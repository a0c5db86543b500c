#pragma once
// What a program reads from and shows on a terminal: keys as DOS key strings
// (one byte, or byte 0 and a scan code; see Keys.h), mouse clicks, and the
// visible page of a TextScreen. The ncurses backend and the in-memory test
// terminal both implement it.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/TextScreen.h"

namespace melotar {

struct MouseClick {
  enum class Button { Left, WheelUp, WheelDown };
  int row = 0;  // 1-based cell
  int col = 0;
  bool doubleClick = false;
  Button button = Button::Left;  // a turn of the wheel comes as a click of its own
};

struct InputEvent {
  enum class Kind { Key, Mouse };
  Kind kind = Kind::Key;
  std::string key;  // DOS key string when kind == Key
  MouseClick mouse;
};

// Keys only: what jukebox and line input need.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // One key without waiting; "" when none is waiting.
  virtual std::string readKey() = 0;
  // Waits for one key.
  virtual std::string waitKey() = 0;
};

class Terminal : public KeySource {
 public:
  // Shows the visible page (only what changed since the last present).
  virtual void present(const TextScreen& screen) = 0;
  // Waits up to `timeout` for a key or a mouse click; nullopt on timeout.
  virtual std::optional<InputEvent> waitEvent(std::chrono::milliseconds timeout) = 0;
};

}  // namespace melotar
