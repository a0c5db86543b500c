// Input from a real terminal: key sequences to DOS key strings, mouse clicks
// with their double-click timing, and waiting for either with the wake pipe.
#include <poll.h>
#include <unistd.h>

#include "terminal/KeyDecoder.h"
#include "terminal/Keys.h"
#include "terminal/NcursesTerminalImpl.h"

namespace melotar {

// Terminals and multiplexers send Home, End and the arrows in several ways
// besides the one their terminfo entry names (tmux sends the VT220 forms of
// Home and End, for one).
void NcursesTerminal::Impl::defineAlternateKeySequences() {
  const struct {
    const char* sequence;
    int code;
  } alternates[] = {
      {"\033[1~", KEY_HOME},
      {"\033[7~", KEY_HOME},
      {"\033[H", KEY_HOME},
      {"\033OH", KEY_HOME},
      {"\033[4~", KEY_END},
      {"\033[8~", KEY_END},
      {"\033[F", KEY_END},
      {"\033OF", KEY_END},
      {"\033[2~", KEY_IC},
      {"\033[3~", KEY_DC},
      {"\033[5~", KEY_PPAGE},
      {"\033[6~", KEY_NPAGE},
      {"\033[Z", KEY_BTAB},
      {"\033OM", KEY_ENTER},
      // Arrows in both cursor modes, and the VT220 forms of F1-F4.
      {"\033[A", KEY_UP},
      {"\033[B", KEY_DOWN},
      {"\033[C", KEY_RIGHT},
      {"\033[D", KEY_LEFT},
      {"\033OA", KEY_UP},
      {"\033OB", KEY_DOWN},
      {"\033OC", KEY_RIGHT},
      {"\033OD", KEY_LEFT},
      {"\033[11~", KEY_F(1)},
      {"\033[12~", KEY_F(2)},
      {"\033[13~", KEY_F(3)},
      {"\033[14~", KEY_F(4)},
  };
  for (const auto& alternate : alternates) {
    if (key_defined(alternate.sequence) <= 0) define_key(alternate.sequence, alternate.code);
  }
}

std::optional<InputEvent> NcursesTerminal::Impl::mouseEvent() {
  MEVENT event{};
  if (getmouse(&event) != OK) return std::nullopt;
  const int row = event.y - topRow() + 1;
  const int col = event.x - leftCol() + 1;
  if (row < 1 || row > shownRows() || col < 1 || col > TextScreen::kCols) return std::nullopt;
  InputEvent click;
  click.kind = InputEvent::Kind::Mouse;
  click.mouse.row = row;
  click.mouse.col = col;
  if (event.bstate & (BUTTON4_PRESSED | BUTTON5_PRESSED)) {
    click.mouse.button = (event.bstate & BUTTON4_PRESSED) ? MouseClick::Button::WheelUp : MouseClick::Button::WheelDown;
    return click;
  }
  if (event.bstate & BUTTON1_DOUBLE_CLICKED) {
    click.mouse.doubleClick = true;
    clicks.reset();
    return click;
  }
  if (!(event.bstate & (BUTTON1_RELEASED | BUTTON1_CLICKED))) return std::nullopt;
  click.mouse.doubleClick = clicks.click(row, col, DoubleClickTimer::Clock::now());
  return click;
}

std::optional<InputEvent> NcursesTerminal::Impl::pollEvent() {
  // Curses has already waited the Esc delay, so what follows an Esc at once
  // is part of the same key press.
  const auto nextInput = []() -> std::optional<TerminalInput> {
    wint_t next = 0;
    const int result = wget_wch(stdscr, &next);
    if (result == ERR) return std::nullopt;
    return TerminalInput{result == KEY_CODE_YES, static_cast<std::uint32_t>(next)};
  };
  const auto putBack = [](TerminalInput input) {
    if (input.isKeyCode) {
      ungetch(static_cast<int>(input.value));
    } else {
      unget_wch(static_cast<wchar_t>(input.value));
    }
  };
  for (;;) {
    wint_t wch = 0;
    const int result = wget_wch(stdscr, &wch);
    if (result == ERR) return std::nullopt;
    InputEvent event;
    if (result == KEY_CODE_YES) {
      if (wch == KEY_RESIZE) {
        // resizeterm() queues this after our own SIGWINCH handling has
        // resized and redrawn; only the size it reports counts.
        continue;
      }
      if (wch == KEY_MOUSE) {
        if (auto click = mouseEvent()) return click;
        continue;
      }
      event.key = decodeKey({true, static_cast<std::uint32_t>(wch)}, nextInput, putBack);
    } else {
      event.key = decodeKey({false, static_cast<std::uint32_t>(wch)}, nextInput, putBack);
    }
    if (!event.key.empty()) return event;
  }
}

std::optional<InputEvent> NcursesTerminal::Impl::waitFor(std::optional<std::chrono::milliseconds> timeout,
                                                         bool keysOnly) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
  for (;;) {
    handleSignals();
    if (isRestored) return InputEvent{InputEvent::Kind::Key, std::string(keys::kEsc), {}};
    while (auto event = pollEvent()) {
      // The size message hides the page: no key may act on it unseen.
      if (tooSmall()) continue;
      if (!keysOnly || event->kind == InputEvent::Kind::Key) return event;
    }
    int waitMs = -1;
    if (timeout) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return std::nullopt;
      waitMs = static_cast<int>(left.count());
    }
    struct pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_signals::wakePipeReadEnd(), POLLIN, 0}};
    const int ready = ::poll(watched, 2, waitMs);
    if (ready > 0 && (watched[1].revents & POLLIN)) terminal_signals::drainWakePipe();
    if (ready > 0 && (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(watched[0].revents & POLLIN)) {
      // The terminal went away: there will be no more keys.
      restore();
      return InputEvent{InputEvent::Kind::Key, std::string(keys::kEsc), {}};
    }
  }
}

}  // namespace melotar
