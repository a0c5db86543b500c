#include "jukebox/KeyHelp.h"

#include <array>
#include <string>

#include "jukebox/Widgets.h"
#include "terminal/Keys.h"

namespace melotar {
namespace {

// The control bytes in `keys` are the CP437 codes of the arrow signs.
struct KeyLine {
  std::string_view keys;
  std::string_view action;
};

// Every key of the player, in the order of the button bar, then the rest.
constexpr std::array<KeyLine, 17> kKeyLines{{
    {"P", "Play"},
    {"S", "Stop (back to song 1)"},
    {"A", "Pause"},
    {"L", "Load another file"},
    {"\x1B \x1A", "Previous / next song"},
    {"\x18 \x19", "17 songs back / on"},
    {"PgUp PgDn", "A page of songs back / on"},
    {"Home End", "First / last song"},
    {"< , > .", "Seek a line back / on"},
    {"R", "Repeat all / repeat one"},
    {"H", "Shuffle on / off"},
    {"V", "Meter style"},
    {"N", "Name this song"},
    {"F", "Favourite: add / take out"},
    {"+ -", "Louder / softer"},
    {"Esc Q", "Quit"},
    {"F1 ?", "These keys"},
}};

// The browser's keys.
constexpr std::array<KeyLine, 10> kBrowserKeyLines{{
    {"\x18 \x19", "Previous / next entry"},
    {"\x1B \x1A", "One column back / on"},
    {"PgUp PgDn", "One page back / on"},
    {"Home End", "First / last entry"},
    {"a-z 0-9", "Jump to a name typed"},
    {"Enter", "Open a folder or ZIP, play"},
    {"..", "Up one folder, out of a ZIP"},
    {"Del", "Delete a TUN file"},
    {"Esc", "Leave without a file"},
    {"F1 ?", "These keys"},
}};

constexpr int kKeysColumn = kKeyHelpLeft + 2;
constexpr int kActionColumn = kKeysColumn + 11;
constexpr int kBoxColour = 3;  // cyan
constexpr int kKeysColour = 15;

// The lines from `firstRow`, "Any key closes this box." on the row above
// the bottom one.
template <std::size_t N>
void DrawKeyBox(TextScreen& screen, int top, int bottom, int firstRow, int actionColumn,
                const std::array<KeyLine, N>& lines) {
  DrawBox(screen, top, kKeyHelpLeft, bottom, kKeyHelpRight, kBoxColour, "Keys");
  int row = firstRow;
  for (const KeyLine& line : lines) {
    screen.setColor(kKeysColour, kBoxColour);
    screen.locate(row, kKeysColumn);
    screen.print(line.keys);
    screen.setColor(0, kBoxColour);
    screen.locate(row, actionColumn);
    screen.print(line.action);
    ++row;
  }
  screen.locate(bottom - 1, kKeysColumn);
  screen.print("Any key closes this box.");
}

}  // namespace

void DrawKeyHelp(TextScreen& screen) {
  DrawKeyBox(screen, kKeyHelpTop, kKeyHelpBottom, kKeyHelpTop + 1, kActionColumn, kKeyLines);
}

// Over the listing (rows 5 to 19), its message rows left as they are.
void DrawBrowserKeyHelp(TextScreen& screen) {
  constexpr int kBrowserHelpTop = 5;
  constexpr int kBrowserHelpBottom = 19;
  DrawKeyBox(screen, kBrowserHelpTop, kBrowserHelpBottom, kBrowserHelpTop + 2, kActionColumn, kBrowserKeyLines);
}

bool IsKeyHelpKey(std::string_view key) { return key == keys::kF1 || key == "?"; }

}  // namespace melotar
