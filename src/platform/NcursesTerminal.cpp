/*
 * Shows an 80 x 25 page of DOS cells through curses and turns terminal input into key and mouse
 * events. Signal handlers only set flags and write a byte to a pipe; the waiting, reading and
 * presenting calls act on those flags through handleSignals, which ends the program or redraws
 * after a resize. Pages are copied and compared with what is already shown, so normally only
 * changed cells are drawn again. The terminal is put back by restore() in the ordinary case and by
 * emergencyRestore() from a handler, at exit or on terminate, and gEmergencyArmed keeps the second
 * from repeating the first. After restoring, key reads return Esc and present does nothing.
 */
#include "platform/NcursesTerminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>

#include "common/Cp437.h"
#include "platform/KeyDecoder.h"
#include "platform/Keys.h"

// Last, and without its function-like macros (clear, erase, move, timeout ...),
// which would capture names of our own.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace melotar {

namespace {

using Clock = std::chrono::steady_clock;

// Signal handlers can only reach process-wide state, so what they need lives
// here: set while a terminal is in curses mode, read by the handlers.
volatile std::sig_atomic_t gPendingSignal = 0;
// Set by the handler and cleared by handleSignals, so several resizes between two calls lead to
// one redraw.
volatile std::sig_atomic_t gResizePending = 0;
// Nonzero only while the terminal is in curses mode and everything emergencyRestore reads has been
// prepared.
volatile std::sig_atomic_t gEmergencyArmed = 0;
// Read end first, write end second; -1 while no terminal is running. A byte in it makes poll
// return even when the signal came just before poll began. Both ends are non-blocking, so a
// handler can never hang on a full pipe, and a byte lost that way does no harm because the pipe is
// then readable already.
int gWakePipe[2] = {-1, -1};
struct termios gSavedTermios {};
bool gHaveSavedTermios = false;
// The bytes that put the terminal back, prepared in advance so that a signal
// handler can send them with one write().
char gRestoreBytes[512];
std::size_t gRestoreLength = 0;
// The handlers' state above exists once per process, so only one terminal may own it at a time.
std::atomic<bool> gInstanceAlive{false};
std::terminate_handler gPreviousTerminate = nullptr;
bool gExitHookInstalled = false;

constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

constexpr auto kDoubleClickWindow = std::chrono::milliseconds(400);

// The sixteen DOS colours as xterm 256-colour indexes nearest to the CGA
// palette (black, blue, green, cyan, red, magenta, brown, grey, then the
// bright ones).
constexpr std::array<short, 16> kDosTo256 = {16, 19, 34, 37, 124, 127, 130, 145, 238, 63, 83, 87, 203, 207, 227, 231};
// DOS colour order (blue first) to the ANSI order of curses (red first).
constexpr std::array<short, 8> kDosToAnsi = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                             COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Uses only write and tcsetattr, which a signal handler may call, and no curses function.
void emergencyRestore() {
  if (!gEmergencyArmed) return;
  // Disarmed before the work starts, so that a second way in, such as the exit hook after a
  // terminate, does not send the bytes again.
  gEmergencyArmed = 0;
  if (gRestoreLength > 0) {
    std::size_t sent = 0;
    while (sent < gRestoreLength) {
      const ssize_t n = ::write(STDOUT_FILENO, gRestoreBytes + sent, gRestoreLength - sent);
      // On an error the rest of the bytes are given up, but the terminal modes below are still set
      // back.
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
  }
  if (gHaveSavedTermios) ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
}

void wake() {
  if (gWakePipe[1] >= 0) {
    const char byte = 's';
    [[maybe_unused]] const ssize_t n = ::write(gWakePipe[1], &byte, 1);
  }
}

extern "C" void onEndingSignal(int signalNumber) {
  // write and the restoring calls may change errno; the code that was interrupted must find its
  // own value again.
  const int savedErrno = errno;
  if (gPendingSignal != 0) {
    // The program did not come back to the terminal since the first signal:
    // restore from here and end now.
    emergencyRestore();
    std::signal(signalNumber, SIG_DFL);
    // A signal is blocked while its own handler runs, so this one takes effect when the handler
    // returns, and by then the default action is in place.
    std::raise(signalNumber);
  }
  gPendingSignal = signalNumber;
  wake();
  errno = savedErrno;
}

extern "C" void onResizeSignal(int) {
  const int savedErrno = errno;
  gResizePending = 1;
  wake();
  errno = savedErrno;
}

extern "C" void restoreAtExit() { emergencyRestore(); }

void restoreOnTerminate() {
  emergencyRestore();
  if (gPreviousTerminate) gPreviousTerminate();
  // Reached when there was no earlier handler or when it returned; a terminate handler must not
  // return.
  std::abort();
}

// A terminfo string without its padding marks ("$<5>"), or "" when the
// terminal lacks the capability.
std::string capability(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr gives null for a capability the terminal lacks and -1 for a name that is not a string
  // capability.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        // The loop's own step then moves past the '>', so a value of "abc$<5>d" becomes "abcd". A
        // "$<" without a closing '>' is copied as it is.
        p = close;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// Curses converts wide characters by the LC_CTYPE locale, so this must come before newterm. The
// user's locale is kept when it already uses UTF-8; otherwise C.UTF-8 is tried.
void ensureUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

// Everything that belongs to one terminal session, apart from what the signal handlers need. Its
// life runs from start() to the first restore(), after which isRestored stays true and the public
// calls no longer touch curses.
struct NcursesTerminal::Impl {
  Options options;
  SCREEN* screen = nullptr;
  bool isRestored = false;
  int colours = 8;
  std::string setCursorStyle;  // terminfo Ss, "" when absent
  bool cursorStyleChanged = false;
  std::array<struct sigaction, kEndingSignals.size()> previousEnding{};
  struct sigaction previousResize {};

  // What the terminal shows now, so that only changed cells are sent.
  using Grid = std::array<std::array<Cell, TextScreen::kCols>, TextScreen::kRows>;
  // Indexed from 0, while TextScreen counts rows and columns from 1. Its content means something
  // only while shownValid is true.
  Grid shown{};
  bool shownValid = false;
  bool shownCursorVisible = true;
  bool cursorVisibilityKnown = false;
  // Empty until a shape has been sent, so the first visible cursor always gets its shape where the
  // terminal can set one.
  std::optional<CursorShape> shownShape;
  // The last page presented, to draw again after a resize.
  std::optional<TextScreen> lastPage;
  // Compared with the address of the next page only, never followed, so the page it came from may
  // be gone.
  const TextScreen* lastSource = nullptr;
  std::uint64_t lastRevision = 0;
  bool showingSizeMessage = false;

  std::optional<std::pair<int, int>> lastClickCell;
  Clock::time_point lastClickTime{};

  explicit Impl(Options chosen) : options(chosen) {}

  void start();
  void restore();
  void handleSignals();
  void applyResize();
  bool tooSmall() const { return LINES < TextScreen::kRows || COLS < TextScreen::kCols; }
  void draw();
  void drawSizeMessage();
  void drawCell(int row, int col, const Cell& cell);
  short pairFor(const Cell& cell, attr_t& attrs, wchar_t& glyph) const;
  void setupColours();
  void prepareRestoreBytes();
  static void defineAlternateKeySequences();
  std::optional<InputEvent> pollEvent();
  std::optional<InputEvent> mouseEvent();
  std::optional<InputEvent> waitFor(std::optional<std::chrono::milliseconds> timeout, bool keysOnly);
  void drainWakePipe();
};

// The order matters: the terminal modes are saved before newterm changes them, the restore bytes
// are built after the capabilities can be read, and emergency restoring is armed last. The
// failures that are thrown come before the signal handlers are installed, so they leave none
// behind.
void NcursesTerminal::Impl::start() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    throw TerminalUnavailable("this program needs a terminal (stdin and stdout)");
  }
  ensureUtf8Locale();
  gHaveSavedTermios = ::tcgetattr(STDIN_FILENO, &gSavedTermios) == 0;
  if (::pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw TerminalUnavailable(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    ::close(gWakePipe[0]);
    ::close(gWakePipe[1]);
    // With -1 in place wake() writes nothing, and a later attempt starts from a known state.
    gWakePipe[0] = gWakePipe[1] = -1;
    const char* term = std::getenv("TERM");
    throw TerminalUnavailable(std::string("cannot use the terminal type \"") + (term ? term : "") + "\"");
  }
  set_term(screen);
  set_escdelay(options.escDelayMs);
  cbreak();  // Ctrl+C still raises SIGINT, which ends the program cleanly
  noecho();
  nonl();  // Enter reads as 13, as on DOS
  keypad(stdscr, TRUE);
  // Reads return at once when there is no input; the waiting is done by poll in waitFor, which can
  // watch the wake pipe as well.
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  setupColours();
  defineAlternateKeySequences();
  setCursorStyle = capability("Ss");
  if (options.mouse) {
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED, nullptr);
    mouseinterval(0);  // press and release as they come; double clicks are timed here
  }
  prepareRestoreBytes();
  // Flags left by an earlier session must not end or redraw this one, so they are cleared before
  // the handlers go in.
  gPendingSignal = 0;
  gResizePending = 0;

  // Installed after newterm, which sets up handlers of its own for these.
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = onEndingSignal;
  // The former actions are kept so that restore() can put them back.
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) sigaction(kEndingSignals[i], &action, &previousEnding[i]);
  action.sa_handler = onResizeSignal;
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, &previousResize);
  // atexit hooks cannot be removed, so it is added once per process; between sessions it finds
  // gEmergencyArmed at 0 and does nothing.
  if (!gExitHookInstalled) {
    std::atexit(restoreAtExit);
    gExitHookInstalled = true;
  }
  gPreviousTerminate = std::set_terminate(restoreOnTerminate);
  gEmergencyArmed = 1;

  werase(stdscr);
  wnoutrefresh(stdscr);
  doupdate();
}

void NcursesTerminal::Impl::setupColours() {
  if (!has_colors()) {
    colours = 0;
    return;
  }
  start_color();
  // The highest pair used is 1 + 15 * 8 + 7 = 128, so the terminal must offer more than 128 pairs,
  // pair 0 included.
  if (COLORS >= 256 && COLOR_PAIRS > 128) {
    colours = 256;
  } else if (COLORS >= 16 && COLOR_PAIRS > 128) {
    colours = 16;
  } else {
    colours = 8;
  }
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      if (colours == 256) {
        init_pair(static_cast<short>(1 + fg * 8 + bg), kDosTo256[fg], kDosTo256[bg]);
      } else if (colours == 16) {
        // Bright colours are the second eight: DOS 9, bright blue, has 9 & 7 = 1, which maps to
        // COLOR_BLUE (4), and 4 + 8 gives 12.
        const short fgAnsi = static_cast<short>(kDosToAnsi[fg & 7] + (fg >= 8 ? 8 : 0));
        init_pair(static_cast<short>(1 + fg * 8 + bg), fgAnsi, kDosToAnsi[bg]);
      } else if (fg < 8 && fg * 8 + bg > 0) {
        init_pair(static_cast<short>(fg * 8 + bg), kDosToAnsi[fg], kDosToAnsi[bg]);
      }
    }
  }
}

// Gives the pair that setupColours defined for these colours, so the two numberings must change
// together. Yellow (14) on blue (1) is pair 1 + 14 * 8 + 1 = 114 with 16 or 256 colours; with
// eight it is 6 * 8 + 1 = 49 plus bold. The background is cut to its low three bits. The
// attributes passed in are added to, so a blink set by the caller survives.
short NcursesTerminal::Impl::pairFor(const Cell& cell, attr_t& attrs, wchar_t& glyph) const {
  const int fg = cell.fg & 15;
  const int bg = cell.bg & 7;
  if (colours == 256 || colours == 16) return static_cast<short>(1 + fg * 8 + bg);
  // Without colour, any background other than black is shown as reverse video and bright text as
  // bold.
  if (colours == 0) {
    if (bg != 0) attrs |= A_REVERSE;
    if (fg >= 8) attrs |= A_BOLD;
    return 0;
  }
  // Eight colours: bright foregrounds are bold. Pair 0 cannot be set, so
  // black on black is drawn as a blank, and dark grey on black as dim grey.
  if (fg >= 8) attrs |= A_BOLD;
  if ((fg & 7) == 0 && bg == 0) {
    if (fg == 0) glyph = L' ';
    if (fg == 8) attrs = (attrs & ~A_BOLD) | A_DIM;
    // Pair 56 is light grey on black, which dimmed stands in for dark grey.
    return 7 * 8;
  }
  return static_cast<short>((fg & 7) * 8 + bg);
}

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
    // A sequence that the terminal's own entry already binds to a key keeps that meaning; only
    // unbound ones are added.
    if (key_defined(alternate.sequence) <= 0) define_key(alternate.sequence, alternate.code);
  }
}

// Needs setCursorStyle and the chosen options, and must run while curses is up because the
// capabilities come from its terminal entry. Attributes, cursor and input modes are reset first,
// and leaving the full-screen mode (rmcup) comes last.
void NcursesTerminal::Impl::prepareRestoreBytes() {
  std::string bytes = capability("sgr0");
  if (!setCursorStyle.empty()) bytes += tiparm(setCursorStyle.c_str(), 0);
  bytes += capability("cnorm");
  if (options.mouse) {
    const std::string mouseKey = capability("kmous");
    // The switches that turn mouse reporting off are sent only to terminals whose mouse key begins
    // with ESC [, as xterm's does.
    if (mouseKey.rfind("\033[", 0) == 0) bytes += "\033[?1006l\033[?1002l\033[?1000l";
  }
  bytes += capability("rmkx");
  bytes += capability("rmcup");
  gRestoreLength = std::min(bytes.size(), sizeof gRestoreBytes);
  std::memcpy(gRestoreBytes, bytes.data(), gRestoreLength);
}

// Safe to call more than once, as the destructor does after an explicit call; only the first does
// the work. It does not return when an ending signal is pending.
void NcursesTerminal::Impl::restore() {
  if (isRestored) return;
  isRestored = true;
  // From here on curses does the restoring, so a handler or the exit hook must not send the
  // prepared bytes as well.
  gEmergencyArmed = 0;
  if (cursorStyleChanged && !setCursorStyle.empty()) putp(tiparm(setCursorStyle.c_str(), 0));
  if (options.mouse) mousemask(0, nullptr);
  endwin();
  delscreen(screen);
  screen = nullptr;
  if (gHaveSavedTermios) ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
  std::fflush(stdout);
  // The former handlers return before the pipe is closed, so ours can no longer write to a
  // descriptor number that may soon belong to something else.
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) sigaction(kEndingSignals[i], &previousEnding[i], nullptr);
  sigaction(SIGWINCH, &previousResize, nullptr);
  std::set_terminate(gPreviousTerminate);
  ::close(gWakePipe[0]);
  ::close(gWakePipe[1]);
  gWakePipe[0] = gWakePipe[1] = -1;
  gInstanceAlive = false;
  // Read after the cleaning up, so a signal noted during it still ends the program.
  const int pending = gPendingSignal;
  gPendingSignal = 0;
  if (pending != 0) {
    // A signal asked the program to end: end it the way that signal would.
    std::signal(pending, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, pending);
    // The signal may be blocked in this thread, and raise would then only leave it pending.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(pending);
    // Reached only if the signal did not end the process; the status follows the shell's
    // convention, 143 for SIGTERM (15).
    std::_Exit(128 + pending);
  }
}

void NcursesTerminal::Impl::handleSignals() {
  if (isRestored) return;
  if (gPendingSignal != 0) restore();  // does not return
  if (gResizePending) {
    // Cleared before the redraw, so a resize that arrives during it sets the flag again and is
    // handled at the next call.
    gResizePending = 0;
    applyResize();
  }
}

void NcursesTerminal::Impl::applyResize() {
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  shownValid = false;
  werase(stdscr);
  // Makes the next refresh repaint the whole terminal, since a resize may have moved or lost what
  // was on it. Before the first page is presented, draw() has nothing to show and returns.
  clearok(curscr, TRUE);
  draw();
}

void NcursesTerminal::Impl::drawSizeMessage() {
  werase(stdscr);
  wattrset(stdscr, A_NORMAL);
  const std::string messageLines[] = {
      "This program needs a terminal of at least 80 x 25.",
      "This one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ": please make it larger.",
  };
  // At least 1, because the wrapping below advances by this width and would never end with 0. At
  // 20 columns the first message, 50 characters long, becomes pieces of 20, 20 and 10.
  const int width = std::max(COLS, 1);
  std::vector<std::string> wrapped;
  for (const auto& line : messageLines) {
    for (std::size_t at = 0; at < line.size(); at += static_cast<std::size_t>(width))
      wrapped.push_back(line.substr(at, width));
  }
  int row = std::max(0, (LINES - static_cast<int>(wrapped.size())) / 2);
  for (const auto& line : wrapped) {
    if (row >= LINES) break;
    const int col = std::max(0, (COLS - static_cast<int>(line.size())) / 2);
    mvwaddnstr(stdscr, row++, col, line.c_str(), static_cast<int>(line.size()));
  }
  curs_set(0);
  // The cursor was hidden behind the bookkeeping's back, so the next page must set its visibility
  // again. Likewise the message has overwritten the cells, and shownValid goes false below.
  cursorVisibilityKnown = false;
  wnoutrefresh(stdscr);
  doupdate();
  showingSizeMessage = true;
  shownValid = false;
}

void NcursesTerminal::Impl::drawCell(int row, int col, const Cell& cell) {
  wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), L'\0'};
  attr_t attrs = cell.blink ? A_BLINK : A_NORMAL;
  // May replace the glyph as well as the attributes, so it must come before the cell is built.
  const short pair = pairFor(cell, attrs, text[0]);
  cchar_t styled;
  setcchar(&styled, text, attrs, pair, nullptr);
  // The bottom right cell reports an error because the cursor cannot move on;
  // the cell is stored all the same.
  mvwadd_wch(stdscr, row, col, &styled);
}

// Brings the terminal to lastPage, from present() and after a resize alike. When the terminal is
// too small the page is kept and the size message is shown in its place.
void NcursesTerminal::Impl::draw() {
  if (!lastPage) return;
  if (tooSmall()) {
    drawSizeMessage();
    return;
  }
  if (showingSizeMessage) {
    // The message may have stood outside the 80 x 25 cells, which the loop below would not cover.
    werase(stdscr);
    showingSizeMessage = false;
  }
  const TextScreen& page = *lastPage;
  const bool everything = options.redrawEverything || !shownValid;
  for (int row = 0; row < TextScreen::kRows; ++row) {
    for (int col = 0; col < TextScreen::kCols; ++col) {
      const Cell& cell = page.cell(row + 1, col + 1);
      if (everything || shown[row][col] != cell) {
        drawCell(row, col, cell);
        shown[row][col] = cell;
      }
    }
  }
  shownValid = true;
  if (options.redrawEverything) clearok(curscr, TRUE);

  const bool visible = page.cursorVisible();
  if (!cursorVisibilityKnown || visible != shownCursorVisible) {
    curs_set(visible ? 1 : 0);
    shownCursorVisible = visible;
    cursorVisibilityKnown = true;
  }
  // A shape that changes while the cursor is hidden is not sent until the cursor is visible again.
  if (visible && !setCursorStyle.empty() && shownShape != page.cursorShape()) {
    // Blinking underline or blinking block, as the DOS cursor.
    putp(tiparm(setCursorStyle.c_str(), page.cursorShape() == CursorShape::Block ? 1 : 3));
    shownShape = page.cursorShape();
    cursorStyleChanged = true;
  }
  // Drawing cells moves the curses cursor, so it is placed only after them, converted from
  // counting from 1 to counting from 0.
  wmove(stdscr, page.cursorRow() - 1, page.cursorCol() - 1);
  wnoutrefresh(stdscr);
  doupdate();
}

// One click is reported per release of the button; the press alone gives nothing, nor does
// anything outside the 80 x 25 page. Positions are returned counted from 1.
std::optional<InputEvent> NcursesTerminal::Impl::mouseEvent() {
  MEVENT event{};
  if (getmouse(&event) != OK) return std::nullopt;
  const int row = event.y + 1;
  const int col = event.x + 1;
  if (row < 1 || row > TextScreen::kRows || col < 1 || col > TextScreen::kCols) return std::nullopt;
  InputEvent click;
  click.kind = InputEvent::Kind::Mouse;
  click.mouse.row = row;
  click.mouse.col = col;
  const auto now = Clock::now();
  if (event.bstate & BUTTON1_DOUBLE_CLICKED) {
    click.mouse.doubleClick = true;
    lastClickCell.reset();
    return click;
  }
  if (!(event.bstate & (BUTTON1_RELEASED | BUTTON1_CLICKED))) return std::nullopt;
  // A second click counts as double when it falls on the same cell within 400 ms. The remembered
  // cell is then forgotten, so clicks at 0, 300 and 600 ms give single, double, single.
  if (lastClickCell == std::pair{row, col} && now - lastClickTime <= kDoubleClickWindow) {
    click.mouse.doubleClick = true;
    lastClickCell.reset();
  } else {
    lastClickCell = std::pair{row, col};
    lastClickTime = now;
  }
  return click;
}

// Returns the next event already waiting, or nothing at once. Input that yields no event, such as
// a button press or a key that decodes to an empty string, is skipped and the next one is read.
std::optional<InputEvent> NcursesTerminal::Impl::pollEvent() {
  // Curses has already waited the Esc delay, so what follows an Esc at once
  // is part of the same key press.
  const auto nextInput = []() -> std::optional<TerminalInput> {
    wint_t next = 0;
    const int result = wget_wch(stdscr, &next);
    if (result == ERR) return std::nullopt;
    return TerminalInput{result == KEY_CODE_YES, static_cast<std::uint32_t>(next)};
  };
  // Key codes and characters overlap in number: 258 is KEY_DOWN as a code but a letter as a
  // character. Each must go back through its own function to be read again as what it was.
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

void NcursesTerminal::Impl::drainWakePipe() {
  char buffer[64];
  // The pipe is non-blocking, so read fails once it is empty and ends the loop.
  while (::read(gWakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

// Each round looks at the signal flags, then at input curses may already hold, and only then
// sleeps in poll on the keyboard and the wake pipe. The order matters, because poll cannot see
// keys that curses has already read. Without a timeout it returns only with an event. With a
// timeout of 0 it still takes input that is waiting before it gives up.
std::optional<InputEvent> NcursesTerminal::Impl::waitFor(std::optional<std::chrono::milliseconds> timeout,
                                                         bool keysOnly) {
  const auto deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
  for (;;) {
    handleSignals();
    if (isRestored) return InputEvent{InputEvent::Kind::Key, std::string(keys::kEsc), {}};
    while (auto event = pollEvent()) {
      if (!keysOnly || event->kind == InputEvent::Kind::Key) return event;
    }
    int waitMs = -1;
    if (timeout) {
      // Rounded up, so that with 0.4 ms left poll waits 1 ms instead of spinning with a wait of 0
      // until the deadline.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return std::nullopt;
      waitMs = static_cast<int>(left.count());
    }
    struct pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
    const int ready = ::poll(watched, 2, waitMs);
    // Drained before the loop goes back to handleSignals; a signal that comes after the draining
    // leaves a new byte, so none is slept through.
    if (ready > 0 && (watched[1].revents & POLLIN)) drainWakePipe();
    // A hang-up with input still to read is left for a later round, so the last keys are not lost.
    if (ready > 0 && (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(watched[0].revents & POLLIN)) {
      // The terminal went away: there will be no more keys.
      restore();
      return InputEvent{InputEvent::Kind::Key, std::string(keys::kEsc), {}};
    }
  }
}

NcursesTerminal::NcursesTerminal() : NcursesTerminal(Options{}) {}

NcursesTerminal::NcursesTerminal(Options options) : impl_(std::make_unique<Impl>(options)) {
  bool expected = false;
  // Taken in one atomic step. The exception below leaves the flag alone, since it belongs to the
  // terminal that already exists.
  if (!gInstanceAlive.compare_exchange_strong(expected, true)) {
    throw std::logic_error("only one NcursesTerminal may exist at a time");
  }
  try {
    impl_->start();
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so the flag is released
    // here and another attempt can be made.
    gInstanceAlive = false;
    throw;
  }
}

NcursesTerminal::~NcursesTerminal() { impl_->restore(); }

void NcursesTerminal::restore() { impl_->restore(); }
bool NcursesTerminal::restored() const { return impl_->isRestored; }

// Does not wait: an empty string means that no key is there. Mouse events found on the way are
// dropped.
std::string NcursesTerminal::readKey() {
  impl_->handleSignals();
  if (impl_->isRestored) return std::string(keys::kEsc);
  while (auto event = impl_->pollEvent()) {
    if (event->kind == InputEvent::Kind::Key) return event->key;
  }
  return {};
}

// The result can be used unchecked because waitFor without a timeout never returns empty.
std::string NcursesTerminal::waitKey() { return impl_->waitFor(std::nullopt, true)->key; }

std::optional<InputEvent> NcursesTerminal::waitEvent(std::chrono::milliseconds timeout) {
  return impl_->waitFor(timeout, false);
}

void NcursesTerminal::present(const TextScreen& screen) {
  impl_->handleSignals();
  if (impl_->isRestored) return;
  // The same page object at the same revision is already on the terminal. While the size message
  // is up shownValid is false, so the page is then taken again.
  if (impl_->lastSource == &screen && impl_->lastRevision == screen.revision() && impl_->shownValid &&
      !impl_->options.redrawEverything) {
    return;
  }
  // Kept as a copy, so a resize can redraw it without the caller's page.
  impl_->lastPage = screen;
  impl_->lastSource = &screen;
  impl_->lastRevision = screen.revision();
  impl_->draw();
}

bool NcursesTerminal::tooSmall() const { return !impl_->isRestored && impl_->tooSmall(); }
int NcursesTerminal::colourCount() const { return impl_->colours; }

}  // namespace melotar
