/*
 * Draws the player's boxes, text rows and labels by placing the cursor, setting colours and
 * printing over what is there. The colours stay in force on the screen between calls:
 * DrawButtonBar and DrawRepeatLabel set just the foreground, so they take the background the
 * routine before them left. Text of unknown length goes through CutToWidth or FitName first, since
 * ShowTextRow prints what it gets without cutting or clearing.
 */
#include "jukebox/Widgets.h"

#include <algorithm>

namespace melotar {

namespace {

constexpr int kWhite = 15;
constexpr int kBlue = 1;
constexpr int kBlack = 0;
constexpr int kGrey = 7;
constexpr int kDarkGrey = 8;
constexpr int kRuleLength = 51;
constexpr char kRuleGlyph = static_cast<char>(196);
constexpr int kButtonBarRow = 8;
constexpr int kRepeatLabelRow = 5;
constexpr int kRepeatLabelColumn = 48;
constexpr int kVolumeRow = 22;
constexpr int kVolumeLeft = 61;
constexpr int kVolumeRight = 79;  // the meter panel's right edge, not drawn on

// A negative count gives an empty string; cast to std::size_t unclamped, it would ask for an
// enormous one.
std::string blanks(int count) { return std::string(static_cast<std::size_t>(std::max(0, count)), ' '); }

}  // namespace

void DrawBox(TextScreen& screen, int top, int left, int bottom, int right, int colour, std::string_view title) {
  bool titled = !title.empty();
  for (int row = top; row <= bottom; ++row) {
    if (row == top && titled)
      screen.setColor(kWhite, kBlue);
    else
      screen.setColor(kBlack, colour);
    screen.locate(row, left);
    screen.print(blanks(right - left));
  }
  screen.setColor(colour, kBlack);
  if (titled) {
    screen.setColor(kWhite, kBlue);
    screen.locate(top, left + 1);
    screen.print(title);
    // The title starts one cell in. With left 5, right 60 and 19 characters it covers columns 6 to
    // 24, and 34 blanks run on to column 58; column 59 is already blue from the loop.
    screen.print(blanks(right - static_cast<int>(title.size()) - left - 2));
    screen.setColor(kBlack, colour);
  }
}

void ShowTextRow(TextScreen& screen, int textRow, std::string_view text) {
  screen.locate(textRow + kTextRowOffset, kTextColumn);
  screen.setColor(kBlack, kGrey);
  screen.print(text);
}

std::string CutToWidth(std::string_view text, std::size_t width) {
  if (text.size() <= width) return std::string(text);
  // Width 0 has no cell for the mark, and width - 1 would wrap round and keep the whole text.
  if (width == 0) return {};
  std::string cut(text.substr(0, width - 1));
  cut += kCutMark;
  return cut;
}

std::string FitName(std::string_view before, std::string_view name, std::string_view after, std::size_t width) {
  const std::size_t around = before.size() + after.size();
  if (around + name.size() <= width) return std::string(before) + std::string(name) + std::string(after);
  // A name needs at least its first character and the mark to be seen as one.
  constexpr std::size_t kShortestCutName = 2;
  // With fewer than two cells left for the name, the joined text is cut at its end instead. This
  // also keeps width - around below from wrapping.
  if (around + kShortestCutName > width) {
    return CutToWidth(std::string(before) + std::string(name) + std::string(after), width);
  }
  // In width 10, "No " + "filename" + "!" leaves the name 6 cells and gives "No filen~!".
  return std::string(before) + CutToWidth(name, width - around) + std::string(after);
}

void ShowBoxTextRow(TextScreen& screen, int textRow, std::string_view text) {
  std::string shown = CutToWidth(text, kBoxTextWidth);
  shown.resize(kBoxTextWidth, ' ');
  ShowTextRow(screen, textRow, shown);
}

void DrawRule(TextScreen& screen, int textRow) {
  screen.locate(textRow + kTextRowOffset, kTextColumn);
  screen.setColor(kDarkGrey, kGrey);
  screen.print(std::string(kRuleLength, kRuleGlyph));
  screen.setColor(kBlack, kGrey);
}

void DrawButtonBar(TextScreen& screen, const ButtonLabels& labels, int activeButton) {
  screen.locate(kButtonBarRow, kTextColumn);
  for (int k = 1; k <= kButtonCount; ++k) {
    // Buttons count from 1, so an activeButton outside 1..7 leaves all labels dark grey.
    screen.setColor(k == activeButton ? kWhite : kDarkGrey);
    screen.print(labels[static_cast<std::size_t>(k - 1)]);
    screen.print("  ");
  }
}

void DrawRepeatLabel(TextScreen& screen, int repeatMode) {
  screen.locate(kRepeatLabelRow, kRepeatLabelColumn);
  screen.setColor(kWhite);
  screen.print("R");
  screen.setColor(kDarkGrey);
  screen.print(repeatMode != 0 ? "epeat One" : "epeat All");
}

void ShowVolume(TextScreen& screen, int percent) {
  ShowLevelRowText(screen, "Volume " + std::to_string(percent) + "%");
}

void ShowLevelRowText(TextScreen& screen, std::string_view text) {
  const int width = kVolumeRight - kVolumeLeft;
  // Of the 18 cells, "Volume 5%" takes 9: 4 blanks go before it and the odd one joins the 5 after.
  // Filling the full width wipes a longer text shown earlier.
  const int before = (width - static_cast<int>(text.size())) / 2;
  screen.locate(kVolumeRow, kVolumeLeft);
  screen.setColor(kBlack, kGrey);
  screen.print(blanks(before) + std::string(text) + blanks(width - before - static_cast<int>(text.size())));
}

void HideVolume(TextScreen& screen) {
  screen.locate(kVolumeRow, kVolumeLeft);
  screen.setColor(kBlack, kGrey);
  screen.print(blanks(kVolumeRight - kVolumeLeft));
}

}  // namespace melotar
