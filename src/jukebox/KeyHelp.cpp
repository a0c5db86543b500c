#include "jukebox/KeyHelp.h"

#include <array>
#include <string>

#include "jukebox/Widgets.h"
#include "terminal/Keys.h"

namespace melotar {
namespace {

struct KeyLine {
  std::string_view keys;
  std::string_view action;
};

// Every key of the player, in the order of the button bar, then the rest.
constexpr std::array<KeyLine, 14> kKeyLines{{
    {"P", "Play"},
    {"S", "Stop (back to song 1)"},
    {"A", "Pause"},
    {"L", "Load another file"},
    {"\x1B \x1A", "Previous / next song"},
    {"\x18 \x19", "17 songs back / on"},
    {"< ,", "Seek back one line"},
    {"> .", "Seek on one line"},
    {"R", "Repeat all / repeat one"},
    {"V", "Meter style"},
    {"N", "Name this song"},
    {"+ -", "Louder / softer"},
    {"Esc", "Quit"},
    {"F1 ?", "These keys"},
}};

constexpr int kKeysColumn = kKeyHelpLeft + 2;
constexpr int kActionColumn = kKeysColumn + 7;
constexpr int kBoxColour = 3;  // cyan
constexpr int kKeysColour = 15;

}  // namespace

void DrawKeyHelp(TextScreen& screen) {
  DrawBox(screen, kKeyHelpTop, kKeyHelpLeft, kKeyHelpBottom, kKeyHelpRight, kBoxColour, "Keys");
  int row = kKeyHelpTop + 2;
  for (const KeyLine& line : kKeyLines) {
    screen.setColor(kKeysColour, kBoxColour);
    screen.locate(row, kKeysColumn);
    screen.print(line.keys);
    screen.setColor(0, kBoxColour);
    screen.locate(row, kActionColumn);
    screen.print(line.action);
    ++row;
  }
  screen.locate(kKeyHelpBottom, kKeysColumn);
  screen.print("Any key closes this box.");
}

bool IsKeyHelpKey(std::string_view key) { return key == keys::kF1 || key == "?"; }

}  // namespace melotar
