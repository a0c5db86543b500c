#include "terminal/LineInput.h"

#include <utility>
#include <vector>

#include "common/AsciiText.h"
#include "terminal/Keys.h"

namespace melotar {

namespace {

// The echo of the typed characters, with the cell each went to so that
// Backspace can blank it again, also after a wrap or a scroll.
class Echo {
 public:
  explicit Echo(TextScreen& screen) : screen_(screen) {}

  void type(char c) {
    const std::pair<int, int> at{screen_.cursorRow(), screen_.cursorCol()};
    // The byte after the last cell of row 25 scrolls the page one row up.
    if (!cells_.empty() && cells_.back() == std::pair{TextScreen::kRows, TextScreen::kCols}) {
      for (auto& cell : cells_) --cell.first;
    }
    screen_.print(std::string_view(&c, 1));
    cells_.push_back(at);
  }

  void eraseLast() {
    const auto [row, col] = cells_.back();
    cells_.pop_back();
    if (row < 1) return;  // scrolled off the top
    screen_.locate(row, col);
    screen_.print(" ");
    screen_.locate(row, col);
  }

  std::size_t size() const { return cells_.size(); }

 private:
  TextScreen& screen_;
  std::vector<std::pair<int, int>> cells_;
};

bool isTypable(std::string_view key) { return key.size() == 1 && !IsAsciiControl(key[0]); }

}  // namespace

std::string readLine(TextScreen& screen, KeySource& keys, std::string_view prompt, const std::function<void()>& present,
                     LineInputOptions options) {
  const bool cursorWasVisible = screen.cursorVisible();
  screen.print(prompt);
  screen.setCursorVisible(true);
  std::string text;
  Echo echo(screen);
  for (;;) {
    if (present) present();
    const std::string key = keys.waitKey();
    if (key == keys::kEnter) break;
    if (key == keys::kBackspace) {
      if (!text.empty()) {
        text.pop_back();
        echo.eraseLast();
      }
    } else if (key == keys::kEsc) {
      while (!text.empty()) {
        text.pop_back();
        echo.eraseLast();
      }
    } else if (isTypable(key) && text.size() < options.maxLength) {
      text += key[0];
      echo.type(key[0]);
    }
  }
  if (options.lineBreakAfter) screen.printLine();
  screen.setCursorVisible(cursorWasVisible);
  if (present) present();
  return text;
}

std::string readLine(TextScreen& screen, Terminal& terminal, std::string_view prompt, LineInputOptions options) {
  return readLine(
      screen, static_cast<KeySource&>(terminal), prompt, [&] { terminal.present(screen); }, options);
}

}  // namespace melotar
