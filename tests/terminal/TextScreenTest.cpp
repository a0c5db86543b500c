/*
 * Drives a TextScreen of 25 rows by 80 columns through its public calls and checks the cells,
 * cursor, colours and revision counter that result. Each test builds its own screen, so no state
 * passes from one to the next. Text enters through print and printLine at the cursor, in the
 * colours in force, and is read back by cell, by row or as a whole page. Rows and columns count
 * from 1 in these calls, while the strings read back are indexed from 0.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/RunTimeError.h"
#include "terminal/TextScreen.h"

namespace melotar {
namespace {

// Removes trailing blanks but keeps leading ones, so a row's indentation still counts in a
// comparison. A row of blanks alone becomes the empty string.
std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Marks every row with its own number so that scrolling shows.
void numberRows(TextScreen& screen) {
  // Each row is reached with locate and not with a line break, because a break on row 25 would
  // scroll the numbers away. The cursor ends on row 25.
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    screen.locate(row, 1);
    screen.print("row " + std::to_string(row));
  }
}

TEST(TextScreen, StartsBlankGreyOnBlackWithAVisibleUnderlineCursorAtHome) {
  TextScreen screen;
  for (const auto& line : screen.pageText()) EXPECT_EQ(line, std::string(80, ' '));
  EXPECT_EQ(screen.cell(25, 80), (Cell{' ', 7, 0, false}));
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorCol(), 1);
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorShape(), CursorShape::Underline);
}

TEST(TextScreen, ColoursInForceAreSetSeparatelyAndBlinkFromSixteen) {
  TextScreen screen;
  screen.setColor(14, 1);
  screen.print("A");
  screen.setColor(4);  // foreground only: the background stays blue
  screen.print("B");
  // 20 is colour 4 plus 16 for blink. Blink belongs to the foreground setting: it outlasts the
  // later setBackground(7) and ends when setColor(15, 9) gives a foreground below 16.
  screen.setColor(16 + 4);
  screen.print("C");
  screen.setBackground(7);
  screen.print("D");
  screen.setColor(15, 9);  // backgrounds 8-15 show as 0-7
  screen.print("E");
  EXPECT_EQ(screen.cell(1, 1), (Cell{'A', 14, 1, false}));
  EXPECT_EQ(screen.cell(1, 2), (Cell{'B', 4, 1, false}));
  EXPECT_EQ(screen.cell(1, 3), (Cell{'C', 4, 1, true}));
  EXPECT_EQ(screen.cell(1, 4), (Cell{'D', 4, 7, true}));
  EXPECT_EQ(screen.cell(1, 5), (Cell{'E', 15, 1, false}));
  EXPECT_EQ(screen.foreground(), 15);
  EXPECT_EQ(screen.background(), 1);
}

TEST(TextScreen, PrintWritesGlyphBytesAndPrintLineBreaks) {
  TextScreen screen;
  screen.locate(5, 10);
  // The length 5 has to be given, since a string built from the bare literal would end at the NUL
  // byte.
  screen.print(std::string("\x10\r\n\0x", 5));  // every byte is a glyph
  // Column 10 is offset 9 in the row string.
  EXPECT_EQ(screen.rowText(5).substr(9, 5), std::string("\x10\r\n\0x", 5));
  EXPECT_EQ(screen.cursorRow(), 5);
  EXPECT_EQ(screen.cursorCol(), 15);
  screen.printLine("ab");
  EXPECT_EQ(screen.cursorRow(), 6);
  EXPECT_EQ(screen.cursorCol(), 1);
  screen.printLine();
  EXPECT_EQ(screen.cursorRow(), 7);
}

TEST(TextScreen, TextPastColumnEightyContinuesOnTheNextRow) {
  TextScreen screen;
  screen.locate(11, 7);
  const std::string line(80, 'x');
  screen.print(line);  // a long music line runs past the box onto row 12
  // Columns 7 to 80 take 74 of the 80 bytes. The other 6 go to columns 1 to 6 of row 12, which
  // leaves the cursor at column 7.
  EXPECT_EQ(trimmed(screen.rowText(11)), std::string(6, ' ') + std::string(74, 'x'));
  EXPECT_EQ(trimmed(screen.rowText(12)), std::string(6, 'x'));
  EXPECT_EQ(screen.cursorRow(), 12);
  EXPECT_EQ(screen.cursorCol(), 7);
}

TEST(TextScreen, EightyBytesAndALineBreakTakeOneRow) {
  TextScreen screen;
  screen.locate(3, 1);
  // The 80 bytes leave a wrap pending and the line break uses it up, so "next" lands on row 4 and
  // not on row 5.
  screen.printLine(std::string(80, '-'));
  screen.print("next");
  EXPECT_EQ(trimmed(screen.rowText(4)), "next");
  // Writing the last column defers the wrap: the cursor reads as the start of
  // the next row until then.
  screen.locate(8, 75);
  screen.print("123456");
  EXPECT_EQ(screen.cursorRow(), 9);
  EXPECT_EQ(screen.cursorCol(), 1);
  EXPECT_EQ(trimmed(screen.rowText(9)), "");
}

TEST(TextScreen, TheLastCellCanBeWrittenWithoutScrolling) {
  TextScreen screen;
  numberRows(screen);
  screen.locate(25, 80);
  // A wrap done at once would scroll here and lose "row 1"; the pending wrap is what lets a full
  // page be drawn.
  screen.print("Z");
  EXPECT_EQ(trimmed(screen.rowText(1)), "row 1");
  EXPECT_EQ(screen.cell(25, 80).ch, 'Z');
  screen.print("Y");  // the next byte scrolls
  EXPECT_EQ(trimmed(screen.rowText(1)), "row 2");
  // Z moved up one row with the scroll, and Y went to column 1 of the new blank row 25.
  EXPECT_EQ(screen.cell(24, 80).ch, 'Z');
  EXPECT_EQ(trimmed(screen.rowText(25)), "Y");
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.cursorCol(), 2);
}

TEST(TextScreen, ALineBreakOnRowTwentyFiveScrollsInTheBackgroundInForce) {
  TextScreen screen;
  numberRows(screen);
  screen.setColor(14, 1);
  screen.locate(25, 1);
  screen.printLine("last");
  EXPECT_EQ(trimmed(screen.rowText(1)), "row 2");
  // "last" covers the first four characters of "row 25" and leaves "25" standing; the scroll then
  // lifts the row to 24.
  EXPECT_EQ(trimmed(screen.rowText(24)), "last25");
  EXPECT_EQ(trimmed(screen.rowText(25)), "");
  // The row that scrolls in takes background 1, although nothing was printed on it.
  EXPECT_EQ(screen.cell(25, 40).bg, 1);
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.cursorCol(), 1);
}

TEST(TextScreen, ClearFillsWithTheBackgroundInForceAndHomesTheCursor) {
  TextScreen screen;
  screen.print("text");
  screen.setColor(7, 4);
  screen.clear();
  EXPECT_EQ(trimmed(screen.rowText(1)), "");
  EXPECT_EQ(screen.cell(13, 40).bg, 4);
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorCol(), 1);
}

TEST(TextScreen, SparePagesKeepCellsAndCursorApart) {
  TextScreen screen;
  screen.setColor(3, 2);
  screen.locate(10, 20);
  screen.print("first");
  screen.copyToPage(2);
  // Clearing the shown page must leave page 2 as it was saved, including its cursor.
  screen.clear();
  screen.print("second");
  screen.copyToPage(1);
  screen.clear();

  screen.restoreFromPage(2);
  EXPECT_EQ(screen.rowText(10).substr(19, 5), "first");
  EXPECT_EQ(screen.cell(10, 19).ch, ' ');
  EXPECT_EQ(screen.cell(10, 20), (Cell{'f', 3, 2, false}));
  EXPECT_EQ(screen.cursorRow(), 10);
  // "first" filled columns 20 to 24, so the saved cursor stands at 25.
  EXPECT_EQ(screen.cursorCol(), 25);

  screen.restoreFromPage(1);
  EXPECT_EQ(trimmed(screen.rowText(1)), "second");
  EXPECT_EQ(trimmed(screen.rowText(10)), "");
  EXPECT_EQ(screen.cursorCol(), 7);
}

TEST(TextScreen, AnUntouchedSparePageIsBlankWithTheCursorAtHome) {
  TextScreen screen;
  screen.locate(9, 9);
  screen.print("x");
  screen.restoreFromPage(1);
  EXPECT_EQ(trimmed(screen.rowText(9)), "");
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorCol(), 1);
}

TEST(TextScreen, PositionsColoursAndPagesOutOfRangeAreIllegalFunctionCalls) {
  TextScreen screen;
  // setColor(7, 16) is refused, whereas 9 is accepted as a background elsewhere and shown as 1.
  // Spare pages 1 and 2 exist; 0 and 3 do not.
  const std::function<void()> calls[] = {
      [&] { screen.locate(0, 1); },    [&] { screen.locate(26, 1); },      [&] { screen.locate(1, 0); },
      [&] { screen.locate(1, 81); },   [&] { screen.setColor(32); },       [&] { screen.setColor(-1); },
      [&] { screen.setColor(7, 16); }, [&] { screen.setBackground(-1); },  [&] { screen.copyToPage(0); },
      [&] { screen.copyToPage(3); },   [&] { screen.restoreFromPage(3); }, [&] { (void)screen.cell(26, 1); },
  };
  int index = 0;
  for (const auto& call : calls) {
    try {
      call();
      // ADD_FAILURE records the failure without leaving the test, so the remaining calls are still
      // tried.
      ADD_FAILURE() << "call " << index << " did not raise an error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), err::kIllegalFunctionCall) << "call " << index;
    }
    ++index;
  }
  // Refused calls must not have moved the cursor or changed the foreground.
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.foreground(), 7);
}

TEST(TextScreen, RevisionMovesOnEveryVisibleChangeOnly) {
  TextScreen screen;
  auto revision = screen.revision();
  // Takes the current revision as the new base after each check, so an expectation covers just the
  // calls made since the previous one.
  const auto expectChange = [&](bool changes, const char* what) {
    EXPECT_EQ(screen.revision() != revision, changes) << what;
    revision = screen.revision();
  };
  screen.print("a");
  expectChange(true, "print");
  screen.locate(3, 3);
  expectChange(true, "locate");
  screen.setCursorVisible(false);
  expectChange(true, "cursor hidden");
  screen.setCursorShape(CursorShape::Block);
  expectChange(true, "cursor shape");
  screen.setCell(1, 1, Cell{'q', 1, 2, false});
  expectChange(true, "setCell");
  // Page 1 has not been saved yet, so this brings back a blank page and a cursor at home, which
  // differs from what is shown.
  screen.restoreFromPage(1);
  expectChange(true, "restore page");
  screen.setColor(3, 4);
  expectChange(false, "colours in force are not shown");
  (void)screen.pageText();
  screen.copyToPage(1);
  expectChange(false, "reading and saving");
  screen.setCursorVisible(false);
  expectChange(false, "cursor already hidden");
  screen.print("");
  expectChange(false, "empty print");
}

TEST(TextScreen, PageUtf8ShowsGlyphs) {
  TextScreen screen;
  screen.print("\xdb\x10");
  // Each of the two glyphs takes three bytes in UTF-8, so seven bytes reach just past them to the
  // blank in column 3.
  EXPECT_EQ(screen.pageUtf8().substr(0, 7), "\u2588\u25BA ");
}

}  // namespace
}  // namespace melotar
