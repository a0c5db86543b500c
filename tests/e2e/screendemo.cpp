// A small full-screen program that proves the terminal backend end to end:
// it draws a box, every colour, CP437 glyphs and blinking text, and shows the
// DOS key string of each key pressed. Keys: q quits, l reads a line, b and u
// set the block and underline cursor, h hides and s shows the cursor, e ends
// with a run-time error. It prints "screendemo ended" on the normal screen
// after the terminal is restored.
#include <cstdio>
#include <string>

#include "common/RunTimeError.h"
#include "terminal/Keys.h"
#include "terminal/LineInput.h"
#include "terminal/NcursesTerminal.h"
#include "terminal/TextScreen.h"

namespace {

using melotar::TextScreen;

std::string hexBytes(const std::string& key) {
  std::string out;
  char buffer[4];
  for (unsigned char byte : key) {
    std::snprintf(buffer, sizeof buffer, "%02X", byte);
    if (!out.empty()) out += ' ';
    out += buffer;
  }
  return out;
}

void drawBox(TextScreen& screen, int top, int left, int bottom, int right) {
  screen.locate(top, left);
  screen.print("\xc9" + std::string(right - left - 1, '\xcd') + "\xbb");
  for (int row = top + 1; row < bottom; ++row) {
    screen.locate(row, left);
    screen.print("\xba" + std::string(right - left - 1, ' ') + "\xba");
  }
  screen.locate(bottom, left);
  screen.print("\xc8" + std::string(right - left - 1, '\xcd') + "\xbc");
}

void drawStatic(TextScreen& screen) {
  screen.setColor(7, 0);
  screen.clear();
  screen.setColor(14, 1);
  screen.locate(1, 1);
  screen.print(" Melotar screen demo " + std::string(59, ' '));
  screen.setColor(15, 1);
  drawBox(screen, 3, 2, 7, 40);
  screen.locate(5, 4);
  screen.print("Boxes, colours and glyphs");
  screen.setColor(7, 0);
  screen.locate(9, 2);
  screen.print("Colours:");
  for (int fg = 0; fg < 16; ++fg) {
    screen.setColor(fg, fg == 0 ? 7 : 0);
    screen.print(std::string(1, static_cast<char>('A' + fg)));
  }
  screen.setColor(7, 0);
  screen.print(" ");
  for (int bg = 0; bg < 8; ++bg) {
    screen.setColor(15, bg);
    screen.print(std::string(1, static_cast<char>('0' + bg)));
  }
  screen.setColor(7, 0);
  screen.locate(10, 2);
  screen.print("Glyphs: ");
  screen.print("\x01\x02\x03\x04\x05\x06\x0e\x0f\x10\x11\x18\x19\x1a\x1b\x1e\x1f\x7f");
  screen.print(" ");
  screen.print("\xb0\xb1\xb2\xdb\xdc\xdf\xfe\xf8\xf9\xfa\xe1\xe3");
  screen.setColor(16 + 12, 0);
  screen.locate(11, 2);
  screen.print("BLINKING");
  screen.setColor(7, 0);
  screen.locate(13, 2);
  screen.print("q quit, l line input, b/u block/underline cursor, h/s hide/show, e error");
  // The last cell of the screen, to see that it is drawn without a scroll.
  screen.locate(25, 80);
  screen.print("\xfe");
}

void showStatus(TextScreen& screen, int row, const std::string& text) {
  screen.setColor(15, 0);
  screen.locate(row, 2);
  screen.print(text + std::string(78 - text.size(), ' '));
}

int runDemo() {
  melotar::NcursesTerminal terminal;
  TextScreen screen;
  drawStatic(screen);
  int keyCount = 0;
  showStatus(screen, 20, "Last key: none");
  showStatus(screen, 21, "Keys: 0");
  showStatus(screen, 22, "Last click: none");
  screen.locate(15, 2);
  for (;;) {
    terminal.present(screen);
    const auto event = terminal.waitEvent(std::chrono::milliseconds(1000));
    if (!event) continue;
    if (event->kind == melotar::InputEvent::Kind::Mouse) {
      showStatus(screen, 22,
                 "Last click: row " + std::to_string(event->mouse.row) + " col " + std::to_string(event->mouse.col) +
                     (event->mouse.doubleClick ? " double" : " single"));
      continue;
    }
    const std::string& key = event->key;
    ++keyCount;
    showStatus(screen, 20, "Last key: " + melotar::keys::keyName(key) + " (" + hexBytes(key) + ")");
    showStatus(screen, 21, "Keys: " + std::to_string(keyCount));
    if (key == "q") break;
    if (key == "e") throw melotar::RunTimeError(melotar::err::kIllegalFunctionCall, "screendemo");
    if (key == "b") screen.setCursorShape(melotar::CursorShape::Block);
    if (key == "u") screen.setCursorShape(melotar::CursorShape::Underline);
    if (key == "h") screen.setCursorVisible(false);
    if (key == "s") screen.setCursorVisible(true);
    if (key == "l") {
      screen.setColor(14, 0);
      screen.locate(23, 2);
      const std::string typed = melotar::readLine(screen, terminal, "Name: ");
      showStatus(screen, 24, "Typed: [" + typed + "]");
      screen.locate(23, 2);
      screen.print(std::string(78, ' '));
      screen.locate(15, 2);
    }
  }
  return 0;
}

}  // namespace

int main() {
  int status = 0;
  try {
    status = runDemo();
  } catch (const melotar::RunTimeError& error) {
    std::printf("Run-time error %d: %s\n", error.number(), error.what());
    status = 1;
  } catch (const melotar::TerminalUnavailable& error) {
    std::fprintf(stderr, "screendemo: %s\n", error.what());
    return 2;
  }
  std::printf("screendemo ended\n");
  return status;
}
