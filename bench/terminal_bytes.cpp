// Bytes that the ncurses terminal sends while a player-like screen changes
// twenty times a second, measured through a pseudo-terminal of 80x25.
//
// A child process draws a jukebox-like page (shaded background, boxes) and
// then presents a number of frames; each frame rewrites the status rows, moves
// the highlight of the music line and (in the meter load) changes the sixteen
// level meters. The parent counts every byte that arrives on the pty. Runs
// of two lengths are subtracted, so start-up and restore bytes cancel out and
// what remains is the cost of the frames alone. Twenty frames make a second.
//
// Usage: bench_terminal_bytes [frames]   (default 200)
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "terminal/NcursesTerminal.h"
#include "terminal/TextScreen.h"

namespace {

using melotar::TextScreen;

constexpr int kFramesPerSecond = 20;

enum class Load { StatusRows, StatusRowsAndMeters };

void drawPage(TextScreen& screen) {
  screen.setColor(0, 1);
  screen.locate(1, 1);
  std::uint32_t seed = 12345;
  std::string shades;
  for (int i = 0; i < 1920; ++i) {
    seed = seed * 1103515245u + 12345u;
    shades += static_cast<char>(176 + (seed >> 16) % 3);
  }
  screen.print(shades);
  screen.setColor(7, 7);
  for (int row = 3; row <= 22; ++row) {
    screen.locate(row, 5);
    screen.print(std::string(56, ' '));
    screen.locate(row, 61);
    screen.print(std::string(19, ' '));
  }
  screen.setColor(0, 0);
  for (int row = 5; row <= 20; ++row) {
    screen.locate(row, 62);
    screen.print(std::string(17, ' '));
  }
}

void drawFrame(TextScreen& screen, int frame, Load load) {
  screen.setColor(0, 7);
  screen.locate(6, 7);
  screen.print("Song " + std::to_string(1 + frame / 100) + " of 12   " + std::string(frame % 40, '\xdb'));
  screen.locate(10, 7);
  screen.print("Line: " + std::to_string(frame / 8) + "  Octave: " + std::to_string(frame % 7) +
               "  Speed: " + std::to_string(32 >> (frame % 3)) + "   ");
  screen.locate(11, 7);
  const std::string music = "tcdefgab+c-b-agfedc tcdefgab+c-b-agfedc";
  const int played = frame % static_cast<int>(music.size());
  screen.setColor(8, 7);
  screen.print(music.substr(0, played));
  screen.setColor(15, 7);
  screen.print(music.substr(played, 1));
  screen.setColor(0, 7);
  screen.print(music.substr(played + 1));
  screen.setColor(15, 0);
  screen.locate(3, 28);
  screen.print("- " + std::to_string(frame % 100) + "%  ");
  if (load == Load::StatusRowsAndMeters) {
    // Each meter jumps up when its note is struck (every 12 frames, at its own
    // offset) and falls one cell a frame, as level meters do.
    for (int meter = 0; meter < 16; ++meter) {
      const int framesSinceStrike = (frame + meter * 5) % 12;
      const int level = std::max(0, 14 - framesSinceStrike);
      for (int cell = 0; cell < 16; ++cell) {
        screen.setColor(cell < 8 ? 10 : cell < 12 ? 14 : 12, 0);
        screen.locate(20 - cell, 62 + meter);
        screen.print(cell < level ? "\xdb" : " ");
      }
    }
  }
}

int childRun(int frames, Load load, bool redrawEverything) {
  setenv("TERM", "xterm-256color", 1);
  setenv("LANG", "C.UTF-8", 1);
  try {
    melotar::NcursesTerminal::Options options;
    options.mouse = false;
    options.redrawEverything = redrawEverything;
    melotar::NcursesTerminal terminal(options);
    TextScreen screen;
    drawPage(screen);
    terminal.present(screen);
    for (int frame = 0; frame < frames; ++frame) {
      drawFrame(screen, frame, load);
      terminal.present(screen);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "child: %s\n", error.what());
    return 1;
  }
  return 0;
}

// Bytes the terminal receives for a whole run of `frames` frames.
long measureRun(int frames, Load load, bool redrawEverything) {
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (pid == 0) _exit(childRun(frames, load, redrawEverything));
  long total = 0;
  char buffer[65536];
  // BENCH_TERMINAL_DUMP=FILE keeps the bytes of the last run, to see what is sent.
  const char* dumpPath = std::getenv("BENCH_TERMINAL_DUMP");
  std::FILE* dump = dumpPath != nullptr ? std::fopen(dumpPath, "wb") : nullptr;
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      if (dump != nullptr) std::fwrite(buffer, 1, static_cast<std::size_t>(n), dump);
      total += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EIO once the child has closed its side
  }
  if (dump != nullptr) std::fclose(dump);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the measuring child failed\n");
    std::exit(1);
  }
  return total;
}

double bytesPerSecond(int frames, Load load, bool redrawEverything) {
  const int shortRun = 10;
  const long few = measureRun(shortRun, load, redrawEverything);
  const long many = measureRun(shortRun + frames, load, redrawEverything);
  const double perFrame = static_cast<double>(many - few) / frames;
  return perFrame * kFramesPerSecond;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
  std::printf("terminal bytes at %d frames per second, 80x25 xterm-256color (%d frames measured)\n", kFramesPerSecond,
              frames);
  const struct {
    const char* name;
    Load load;
  } loads[] = {{"status rows", Load::StatusRows}, {"status rows + 16 meters", Load::StatusRowsAndMeters}};
  for (const auto& load : loads) {
    const double changed = bytesPerSecond(frames, load.load, false);
    const double everything = bytesPerSecond(frames, load.load, true);
    std::printf("  %-24s changed cells only: %8.1f KB/s   whole screen each frame: %8.1f KB/s\n", load.name,
                changed / 1000.0, everything / 1000.0);
  }
  return 0;
}
