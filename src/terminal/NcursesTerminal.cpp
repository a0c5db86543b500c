#include "terminal/NcursesTerminal.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/StopRequest.h"
#include "terminal/Keys.h"
#include "terminal/NcursesTerminalImpl.h"
#include "terminal/TerminalType.h"

namespace melotar {

namespace {

void ensureUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

NcursesTerminal::Impl* NcursesTerminal::Impl::started = nullptr;

void NcursesTerminal::Impl::restoreAndEndFromWait(int) {
  if (started != nullptr) started->handleSignals();
}

std::string terminfoCapability(const char* name) {
  const char* value = tigetstr(name);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): tigetstr marks a name that is no string capability with (char*)-1.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        p = close;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

void NcursesTerminal::Impl::start() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    throw TerminalUnavailable("this program needs a terminal (stdin and stdout)");
  }
  const TerminalTraits traits = TerminalTraitsOf();
  const char* term = std::getenv("TERM");
  const std::string termName = term != nullptr ? term : "";
  if (!traits.known) throw TerminalUnavailable("unknown terminal type \"" + termName + "\"");
  if (!traits.cursorAddressing) {
    throw TerminalUnavailable("terminal type \"" + termName + "\" cannot place the cursor");
  }
  alternateScreen = traits.alternateScreen;
  ensureUtf8Locale();
  terminal_signals::saveTtyModes();
  if (!terminal_signals::openWakePipe()) {
    throw TerminalUnavailable(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    terminal_signals::closeWakePipe();
    throw TerminalUnavailable("cannot use the terminal type \"" + termName + "\"");
  }
  set_term(screen);
  set_escdelay(options.escDelayMs);
  cbreak();  // Ctrl+C still raises SIGINT, which ends the program cleanly
  noecho();
  nonl();  // Enter reads as 13, as on DOS
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  setupColours();
  defineAlternateKeySequences();
  setCursorStyle = terminfoCapability("Ss");
  if (options.mouse) {
    // Buttons and the wheel only: no report of where the pointer moves, so
    // the terminal asks for press and release events and nothing more.
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON4_PRESSED |
                  BUTTON5_PRESSED,
              nullptr);
    mouseinterval(0);  // press and release as they come; double clicks are timed here
  }
  prepareRestoreBytes();
  // Installed after newterm, which sets up handlers of its own for these.
  signalHandlers.install();
  started = this;
  clearStopRequest();
  setStopAction(&Impl::restoreAndEndFromWait);

  werase(stdscr);
  wnoutrefresh(stdscr);
  doupdate();
}

void NcursesTerminal::Impl::prepareRestoreBytes() {
  std::string bytes = terminfoCapability("sgr0");
  if (!setCursorStyle.empty()) bytes += tiparm(setCursorStyle.c_str(), 0);
  bytes += terminfoCapability("cnorm");
  if (options.mouse) {
    const std::string mouseKey = terminfoCapability("kmous");
    if (mouseKey.rfind("\033[", 0) == 0) bytes += "\033[?1006l\033[?1002l\033[?1000l";
  }
  bytes += terminfoCapability("rmkx");
  // Without a second screen to leave, what the program drew is cleared.
  bytes += alternateScreen ? terminfoCapability("rmcup") : terminfoCapability("clear");
  terminal_signals::setRestoreBytes(bytes);
}

void NcursesTerminal::Impl::restore() {
  if (isRestored) return;
  isRestored = true;
  terminal_signals::disarm();
  setStopAction(nullptr);
  started = nullptr;
  if (cursorStyleChanged && !setCursorStyle.empty()) putp(tiparm(setCursorStyle.c_str(), 0));
  if (options.mouse) mousemask(0, nullptr);
  endwin();
  // No second screen to leave: clear what the program drew, so the shell
  // finds a clean screen with the cursor at its top.
  if (!alternateScreen) putp(terminfoCapability("clear").c_str());
  delscreen(screen);
  screen = nullptr;
  terminal_signals::restoreTtyModes();
  std::fflush(stdout);
  signalHandlers.uninstall();
  terminal_signals::closeWakePipe();
  terminal_signals::releaseInstance();
  // A signal asked the program to end: end it the way that signal would.
  if (const int pending = terminal_signals::takePendingSignal(); pending != 0) terminal_signals::endBySignal(pending);
}

void NcursesTerminal::Impl::handleSignals() {
  if (isRestored) return;
  if (terminal_signals::pendingSignal() != 0) restore();  // ends the process by that signal
  if (terminal_signals::takeResize()) applyResize();
}

NcursesTerminal::NcursesTerminal() : NcursesTerminal(Options{}) {}

NcursesTerminal::NcursesTerminal(Options options) : impl_(std::make_unique<Impl>(options)) {
  if (!terminal_signals::claimInstance()) throw std::logic_error("only one NcursesTerminal may exist at a time");
  try {
    impl_->start();
  } catch (...) {
    terminal_signals::releaseInstance();
    throw;
  }
}

NcursesTerminal::~NcursesTerminal() { impl_->restore(); }

void NcursesTerminal::restore() { impl_->restore(); }

std::string NcursesTerminal::readKey() {
  impl_->handleSignals();
  if (impl_->isRestored) return std::string(keys::kEsc);
  while (auto event = impl_->pollEvent()) {
    // The size message hides the page: no key may act on it unseen.
    if (impl_->tooSmall()) continue;
    if (event->kind == InputEvent::Kind::Key) return event->key;
  }
  return {};
}

std::string NcursesTerminal::waitKey() { return impl_->waitFor(std::nullopt, true)->key; }

std::optional<InputEvent> NcursesTerminal::waitEvent(std::chrono::milliseconds timeout) {
  return impl_->waitFor(timeout, false);
}

void NcursesTerminal::present(const TextScreen& screen) {
  impl_->handleSignals();
  if (impl_->isRestored) return;
  if (impl_->lastSource == &screen && impl_->lastRevision == screen.revision() && impl_->shownValid &&
      !impl_->options.redrawEverything) {
    return;
  }
  impl_->lastPage = screen;
  impl_->lastSource = &screen;
  impl_->lastRevision = screen.revision();
  impl_->draw();
}

}  // namespace melotar
