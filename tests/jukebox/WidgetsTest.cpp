// The player's drawing routines as cell snapshots on a screen in memory.
#include <gtest/gtest.h>

#include <string>

#include "jukebox/Meters.h"
#include "jukebox/Widgets.h"
#include "terminal/TextScreen.h"

namespace melotar {
namespace {

// Text of columns from..to of a row.
std::string text(const TextScreen& screen, int row, int from, int to) {
  // Columns count from 1 and both ends are included, so 61 to 78 becomes offset 60 and length 18.
  // `from` must be at least 1: a 0 would wrap to a huge offset and substr would throw.
  return screen.rowText(row).substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
}

// Colours of columns from..to of a row, one hex digit per cell.
std::string foregrounds(const TextScreen& screen, int row, int from, int to) {
  std::string out;
  // The colour is an index into 16 characters, so it must lie in 0 to 15; 15 gives 'f'.
  for (int col = from; col <= to; ++col) out += "0123456789abcdef"[screen.cell(row, col).fg];
  return out;
}
std::string backgrounds(const TextScreen& screen, int row, int from, int to) {
  std::string out;
  // Adding to '0' yields a digit just for 0 to 9, which is enough for the backgrounds 0, 1 and 7
  // compared here.
  for (int col = from; col <= to; ++col) out += static_cast<char>('0' + screen.cell(row, col).bg);
  return out;
}

TEST(DrawBox, MeterPanelTitleFillsItsTitleBarExactly) {
  TextScreen screen;
  // The 16 title characters and a blank on each side make 18, the width of columns 61 to 78.
  // Unlike the right column, the bottom row 22 belongs to the box.
  DrawBox(screen, 3, 61, 22, 79, 7, "Inactive-Press V");
  EXPECT_EQ(text(screen, 3, 61, 78), " Inactive-Press V ");
  EXPECT_EQ(foregrounds(screen, 3, 61, 78), std::string(18, 'f'));
  EXPECT_EQ(backgrounds(screen, 3, 61, 78), std::string(18, '1'));
  for (int row = 4; row <= 22; ++row) {
    EXPECT_EQ(text(screen, row, 61, 78), std::string(18, ' ')) << row;
    EXPECT_EQ(foregrounds(screen, row, 61, 78), std::string(18, '0')) << row;
    EXPECT_EQ(backgrounds(screen, row, 61, 78), std::string(18, '7')) << row;
  }
  // Column `right` and the rows outside are not part of the panel.
  EXPECT_EQ(screen.cell(3, 79), Cell{});
  EXPECT_EQ(screen.cell(23, 61), Cell{});
  EXPECT_EQ(screen.cell(2, 61), Cell{});
  // The box leaves black on its own colour as the current colours, so text printed next matches
  // the body.
  EXPECT_EQ(screen.foreground(), 0);
  EXPECT_EQ(screen.background(), 7);
}

TEST(DrawBox, TitledMainBoxPadsTheTitleBar) {
  TextScreen screen;
  DrawBox(screen, 3, 5, 22, 60, 7, "Melotar Player v2.2");
  // The leading blank and the title's 19 characters take 20 of the 55 columns; the bar must run on
  // over the other 35.
  EXPECT_EQ(text(screen, 3, 5, 59), " Melotar Player v2.2" + std::string(35, ' '));
  EXPECT_EQ(backgrounds(screen, 3, 5, 59), std::string(55, '1'));
  EXPECT_EQ(backgrounds(screen, 4, 5, 59), std::string(55, '7'));
}

TEST(DrawBox, EmptyTitleDrawsNoTitleBar) {
  TextScreen screen;
  DrawBox(screen, 5, 62, 20, 78, 7, "");
  for (int row = 5; row <= 20; ++row) {
    EXPECT_EQ(foregrounds(screen, row, 62, 77), std::string(16, '0')) << row;
    EXPECT_EQ(backgrounds(screen, row, 62, 77), std::string(16, '7')) << row;
  }
  // Without a title the box colour is left as foreground on black.
  EXPECT_EQ(screen.foreground(), 7);
  EXPECT_EQ(screen.background(), 0);

  TextScreen black;
  // An X in other colours is put down first, so the check shows that the box replaces characters
  // as well as colours.
  black.setColor(15, 4);
  black.locate(10, 70);
  black.print("X");
  DrawBox(black, 5, 62, 20, 78, 0, "");
  EXPECT_EQ(black.cell(10, 70), (Cell{' ', 0, 0, false}));
}

TEST(ShowTextRowAndDrawRule, WriteAtTextRowsAndLeaveBlackOnGrey) {
  TextScreen screen;
  // These colours differ from the expected 0 on 7, which shows that ShowTextRow sets its own.
  screen.setColor(15, 1);
  // Text row 2 is screen row 5, three further down, and starts in column 7; text row 4 below is
  // screen row 7.
  ShowTextRow(screen, 2, "Title: Town");
  EXPECT_EQ(text(screen, 5, 7, 17), "Title: Town");
  EXPECT_EQ(foregrounds(screen, 5, 7, 17), std::string(11, '0'));
  EXPECT_EQ(backgrounds(screen, 5, 7, 17), std::string(11, '7'));
  EXPECT_EQ(screen.cell(5, 18), Cell{});  // the rest of the row is left alone
  EXPECT_EQ(screen.cursorCol(), 18);

  ShowTextRow(screen, 4, "Reading headers...");
  DrawRule(screen, 4);
  EXPECT_EQ(text(screen, 7, 7, 57), std::string(51, static_cast<char>(196)));
  EXPECT_EQ(foregrounds(screen, 7, 7, 57), std::string(51, '8'));
  EXPECT_EQ(backgrounds(screen, 7, 7, 57), std::string(51, '7'));
  EXPECT_EQ(screen.cell(7, 58), Cell{});
  // The rule itself is drawn in 8, so the foreground has to be put back to 0 afterwards.
  EXPECT_EQ(screen.foreground(), 0);
  EXPECT_EQ(screen.background(), 7);
}

TEST(DrawButtonBar, ActiveButtonIsWhiteTheOthersDarkGrey) {
  TextScreen screen;
  screen.setColor(0, 7);
  // Buttons count from 1: 3 is pAuse, whose 7 cells follow the 6 each of Play and Stop.
  DrawButtonBar(screen, PlayerButtonLabels(), 3);
  // The blank after \x11 ends the escape; without it the B of Back would be read as one more hex
  // digit.
  const std::string bar = "Play  Stop  pAuse  Load  \x11 Back  Next \x10  < Seek >  ";
  ASSERT_EQ(bar.size(), 51u);
  EXPECT_EQ(text(screen, 8, 7, 57), bar);
  // Each label and its two blanks are written in the label's colour.
  EXPECT_EQ(foregrounds(screen, 8, 7, 57), std::string(12, '8') + std::string(7, 'f') + std::string(32, '8'));
  EXPECT_EQ(backgrounds(screen, 8, 7, 57), std::string(51, '7'));
  EXPECT_EQ(screen.cell(8, 58), Cell{});
}

TEST(DrawRepeatLabel, BothLabelsOverwriteEachOtherCompletely) {
  TextScreen screen;
  screen.setColor(0, 7);
  DrawRepeatLabel(screen, 1);
  EXPECT_EQ(text(screen, 5, 48, 57), "Repeat One");
  DrawRepeatLabel(screen, 0);
  EXPECT_EQ(text(screen, 5, 48, 58), "Repeat All ");
  // The R alone is white; the other nine letters are dark grey.
  EXPECT_EQ(foregrounds(screen, 5, 48, 57), "f888888888");
  EXPECT_EQ(backgrounds(screen, 5, 48, 57), std::string(10, '7'));
  // 5 shows the same label as 1, so the value need not be exactly 1 for Repeat One.
  DrawRepeatLabel(screen, 5);
  EXPECT_EQ(text(screen, 5, 48, 57), "Repeat One");
}

TEST(DrawMeterPanel, TitleFollowsTheStyleAndLabelsSitUnderTheMeters) {
  EXPECT_EQ(MeterPanelTitle(0), "Inactive-Press V");
  EXPECT_EQ(MeterPanelTitle(2), "VUs - style 2");
  TextScreen screen;
  DrawMeterPanel(screen, 3, 0);
  EXPECT_EQ(text(screen, 3, 61, 78), " VUs - style 3    ");
  // Seven letters and nine digits, with no 3 among them, fill the 16 columns 62 to 77.
  EXPECT_EQ(text(screen, 21, 62, 77), "ABCDEFG012456789");
  EXPECT_EQ(foregrounds(screen, 21, 62, 77), std::string(16, '8'));
  EXPECT_EQ(backgrounds(screen, 21, 62, 77), std::string(16, '7'));
  // The meters stand on black in columns 62 to 77, while column 78 keeps the panel's grey as a
  // border.
  EXPECT_EQ(backgrounds(screen, 12, 62, 77), std::string(16, '0'));
  EXPECT_EQ(backgrounds(screen, 12, 78, 78), "7");
}

}  // namespace
}  // namespace melotar
