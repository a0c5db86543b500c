// Drawing of forms and controls, read back from the presented screen.
#include <gtest/gtest.h>

#include "FormsTestSupport.h"
#include "forms/TextLayout.h"

namespace melotar::forms::testing {
namespace {

using Drawing = FormsTest;

// Takes ints so that CP437 codes above 127 can be given as plain numbers; each one is narrowed to
// a char.
std::string bytes(std::initializer_list<int> codes) {
  std::string text;
  for (int c : codes) text += static_cast<char>(c);
  return text;
}

// The top row adds up to the width of 20: a corner, six line cells and a blank, then "Box ", then
// four line cells, the three cells of the button and the other corner.
TEST_F(Drawing, StyleOneIsSingleLineWithCaptionAndMinimizeButton) {
  Form& form = makeForm("Box", {2, 10, 6, 20});
  form.setMinButton(true);
  form.show();
  // Active form: the caption stands out in reversed colours.
  EXPECT_EQ(shown(2, 10, 20),
            bytes({218, 196, 196, 196, 196, 196, 196, 32}) + "Box " + bytes({196, 196, 196, 196, 91, 31, 93, 191}));
  // Column 18 is the "B" of the caption: the form's left column 10 plus the eight cells before it.
  EXPECT_EQ(shownCell(2, 18).fg, 7);
  EXPECT_EQ(shownCell(2, 18).bg, 0);
  EXPECT_EQ(shown(3, 10, 1), bytes({179}));
  EXPECT_EQ(shown(7, 10, 20), bytes({192}) + std::string(18, static_cast<char>(196)) + bytes({217}));
  // The border takes one cell on each side, so {2, 10, 6, 20} leaves {3, 11, 4, 18}.
  EXPECT_EQ(form.clientRect(), (Rect{3, 11, 4, 18}));
  EXPECT_EQ(shownCell(4, 15).bg, 7);
}

// The title bar takes the place of a top border line, so the client area starts right below it at
// row 6. The bottom border is at row 5 + 12 - 1 = 16, which leaves ten client rows.
TEST_F(Drawing, StyleFiveHasADoubleBorderUnderASolidTitleBar) {
  Form& form = makeForm("About", {5, 20, 12, 39}, kBorderSizableToolWindow);
  form.setMinButton(false);
  form.show();
  const std::string top = shown(5, 20, 39);
  // A 196 in this row would mean that the single-line border was drawn instead of the solid bar.
  EXPECT_EQ(top.find(static_cast<char>(196)), std::string::npos);
  EXPECT_NE(top.find("About"), std::string::npos);
  for (int col = 20; col < 59; ++col) EXPECT_EQ(shownCell(5, col).bg, 1) << "col " << col;
  EXPECT_EQ(shown(6, 20, 1), bytes({186}));
  EXPECT_EQ(shown(16, 20, 1), bytes({200}));
  EXPECT_EQ(shown(16, 58, 1), bytes({188}));
  EXPECT_EQ(form.clientRect(), (Rect{6, 21, 10, 37}));
}

TEST_F(Drawing, ScreenFillCoversEveryCellNoFormCovers) {
  Form& form = makeForm("F", {0, 0, 5, 10});
  form.show();
  app.setScreenFill({4, 14, 1});
  const Cell& outside = shownCell(10, 40);
  EXPECT_EQ(outside.ch, 4);
  EXPECT_EQ(outside.fg, 14);
  EXPECT_EQ(outside.bg, 1);
  // The form covers columns 0 to 9, so this is the first cell beside it and catches a fill that
  // starts one column late.
  EXPECT_EQ(shownCell(0, 10).ch, 4);
  EXPECT_EQ(shownCell(2, 5).ch, ' ');
  EXPECT_EQ(shownCell(2, 5).bg, 7);
  // Hiding the form must give its cells back to the fill, not leave its last picture standing.
  form.hide();
  EXPECT_EQ(shownCell(2, 5).ch, 4);
}

// Each block is a shaded cell and a CR. Three blocks thus end in a CR that would begin a fourth,
// empty row, which the label's height of 3 cuts off.
TEST_F(Drawing, LabelRowsFollowCarriageReturnsAndWrapAtBlanks) {
  Form& form = makeForm("F", {0, 0, 12, 40});
  Label& bar = form.add<Label>("lblBar", {0, 0, 3, 1});
  Label& credit = form.add<Label>("lblCredit", {4, 2, 3, 12});
  const std::string block = bytes({178, 13});
  bar.setCaption(block + block + block);
  // At width 12 "Notedesk plays" (14) does not fit and breaks at the blank, while "of old games"
  // fills its row exactly. "1999" would need a fourth row and is not shown.
  credit.setCaption("Notedesk plays tunes of old games 1999");
  form.show();
  EXPECT_EQ(bar.captionRows(), (std::vector<std::string>{bytes({178}), bytes({178}), bytes({178})}));
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(shownCell(row, 1).ch, 178) << row;
  EXPECT_EQ(shown(5, 3, 12), "Notedesk    ");
  EXPECT_EQ(shown(6, 3, 12), "plays tunes ");
  EXPECT_EQ(shown(7, 3, 12), "of old games");
  // Two blocks show two shaded cells and leave the third row blank.
  bar.setCaption(block + block);
  EXPECT_EQ(shownCell(2, 1).ch, 178);
  EXPECT_EQ(shownCell(3, 1).ch, ' ');
  bar.setCaption("");
  EXPECT_EQ(shownCell(1, 1).ch, ' ');
}

// A single "&" marks the access letter and takes no cell; "&&" shows one "&". A word longer than
// the row is cut at the width, and rows beyond the height are dropped, as "ij" and "w" are here.
TEST_F(Drawing, LabelLayoutCases) {
  struct Case {
    const char* caption;
    int height, width;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"Title:", 1, 6, {"Title:"}},           {"D&rive:", 1, 7, {"Drive:"}},
      {"a && b", 1, 10, {"a & b"}},           {"one two three", 2, 7, {"one two", "three"}},
      {"abcdefghij", 2, 4, {"abcd", "efgh"}}, {"a\r\nb\nc", 3, 5, {"a", "b", "c"}},
      {"x\ry\rz\rw", 3, 5, {"x", "y", "z"}},
  };
  Form& form = makeForm("F", {0, 0, 10, 20});
  for (const Case& c : cases) {
    // The caption is part of the name, so each label on the form gets a name of its own.
    Label& label = form.add<Label>(std::string("lbl") + c.caption, {0, 0, c.height, c.width});
    label.setCaption(c.caption);
    EXPECT_EQ(label.captionRows(), c.rows) << c.caption;
  }
}

// Code 13 is both the CP437 note and a CR. The two settings used here make it a glyph: one for a
// file name given in UTF-8, the other for raw bytes.
TEST_F(Drawing, ControlByteGlyphsInNamesAndDataAreDrawnNotTakenAsRowBreaks) {
  Form& form = makeForm("F", {0, 0, 10, 30});
  // "Song ♪1.tun" in UTF-8: the note is CP437 13.
  Label& lblFile = form.add<Label>("lblFile", {0, 0, 2, 20});
  lblFile.setUseMnemonic(false);
  lblFile.setShowsFileName(true);
  lblFile.setCaption("Song \u266A1.tun");
  Label& lblPlaying = form.add<Label>("lblPlaying", {3, 0, 1, 20});
  lblPlaying.setUseMnemonic(false);
  lblPlaying.setControlBytesAsGlyphs(true);
  lblPlaying.setCaption(bytes({'c', 13, 'd', 10, 'e'}));
  form.show();
  EXPECT_EQ(lblFile.captionRows(),
            (std::vector<std::string>{bytes({'S', 'o', 'n', 'g', ' ', 13, '1', '.', 't', 'u', 'n'})}));
  // The client area starts at column 1 and "Song " takes five cells, so the note is at column 6.
  // Were it taken as a CR, "1.tun" would appear on the row below, which is checked to be blank.
  EXPECT_EQ(shownCell(1, 6).ch, 13);
  EXPECT_EQ(shown(1, 7, 5), "1.tun");
  EXPECT_EQ(shown(2, 1, 5), "     ");
  EXPECT_EQ(lblPlaying.captionRows(), (std::vector<std::string>{bytes({'c', 13, 'd', 10, 'e'})}));
  EXPECT_EQ(shownCell(4, 2).ch, 13);
  EXPECT_EQ(shownCell(4, 4).ch, 10);
  EXPECT_EQ(shownCell(4, 5).ch, 'e');
  // A plain label still starts a row at a CR.
  Label& lblBars = form.add<Label>("lblBars", {5, 0, 2, 3});
  lblBars.setCaption(bytes({'a', 13, 'b'}));
  EXPECT_EQ(lblBars.captionRows(), (std::vector<std::string>{"a", "b"}));
  // The four bytes fit into a width of 5, so wrapping alone gives one row; with breaks at CR and
  // LF there would be three, the last one empty.
  EXPECT_EQ(layoutRows(bytes({'a', 13, 'b', 10}), 5, -1, RowBreaks::WrapOnly).size(), 1u);
}

// Rows are offsets into the text, not copies. An empty text still gives one empty row, and a line
// end at the very end starts another, so "ab\r" gives {0, 2} and {3, 0}. A limit of -1 means no
// limit, and 0 gives no rows. Width 0 keeps one empty row for each paragraph.
TEST(TextLayoutTest, RowsOfParagraphsWrapsAndTheRowLimit) {
  struct Case {
    std::string text;
    int width, maxRows;
    std::vector<std::pair<int, int>> rows;  // start, length
  };
  const std::vector<Case> cases = {
      {"", 5, -1, {{0, 0}}},
      {"ab\r", 5, -1, {{0, 2}, {3, 0}}},
      {"\n\r\n", 5, -1, {{0, 0}, {1, 0}, {3, 0}}},
      {"abc def", 3, -1, {{0, 3}, {4, 3}}},
      {"abc   \ndef", 3, -1, {{0, 3}, {7, 3}}},  // blanks at a wrap make no row
      {"abcdefg", 3, -1, {{0, 3}, {3, 3}, {6, 1}}},
      {"a\rb", 0, -1, {{0, 0}, {2, 0}}},
      {"a b c d e", 3, -1, {{0, 3}, {4, 3}, {8, 1}}},
      {"a b c d e", 3, 2, {{0, 3}, {4, 3}}},
      {"x\ry\rz", 5, 0, {}},
      {std::string(5'000'000, 'x'), 47, 1, {{0, 47}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> rows;
    // The default breaks apply here: CR LF counts as one end, so in "\n\r\n" the rows start at 0,
    // 1 and 3.
    for (const RowSpan& span : layoutRows(c.text, c.width, c.maxRows)) rows.emplace_back(span.start, span.length);
    EXPECT_EQ(rows, c.rows) << c.text.substr(0, 20) << " width " << c.width;
  }
}

// The "&" in the button's caption picks "P" as its access letter and is not drawn. With the
// mnemonic off the "&" is ordinary text, and the access letter is 0.
TEST_F(Drawing, AccessLettersAreHighlightedAndLiteralWithoutMnemonic) {
  Form& form = makeForm("F", {0, 0, 10, 30});
  CommandButton& play = form.add<CommandButton>("cmdPlay", {0, 0, 3, 11});
  play.setCaption("&Play");
  Label& title = form.add<Label>("lblTitle", {4, 0, 1, 20});
  title.setUseMnemonic(false);
  title.setCaption("Rock & Roll");
  form.show();
  // Client starts at row 1, column 1; the caption is centred in the box,
  // whose lines are double while it has the focus.
  EXPECT_EQ(shown(1, 1, 11), bytes({201}) + std::string(9, static_cast<char>(205)) + bytes({187}));
  // The box has nine cells inside and "Play" takes four; of the five blanks two go before it and
  // three after, which puts the "P" at column 4.
  EXPECT_EQ(shown(2, 1, 11), bytes({186}) + "  Play   " + bytes({186}));
  EXPECT_EQ(shownCell(2, 4).fg, 15);  // P
  EXPECT_EQ(shownCell(2, 5).fg, 0);   // l
  EXPECT_EQ(shown(5, 1, 11), "Rock & Roll");
  EXPECT_EQ(title.accessLetter(), 0);
  EXPECT_EQ(play.accessLetter(), 'P');
}

// The buttons' left corners are at columns 1 and 9. Tab follows the tab index from the first to
// the second, and both must be redrawn: 201 is the double corner, 218 the single one.
TEST_F(Drawing, FocusedButtonHasADoubleBorder) {
  Form& form = makeForm("F", {0, 0, 10, 30});
  CommandButton& a = form.add<CommandButton>("cmdA", {0, 0, 3, 6});
  CommandButton& b = form.add<CommandButton>("cmdB", {0, 8, 3, 6});
  a.setTabIndex(0);
  b.setTabIndex(1);
  form.show();
  EXPECT_EQ(shownCell(1, 1).ch, 201);
  EXPECT_EQ(shownCell(1, 9).ch, 218);
  press(keys::kTab);
  EXPECT_EQ(shownCell(1, 1).ch, 218);
  EXPECT_EQ(shownCell(1, 9).ch, 201);
}

// The text has ten characters, and the cursor after the last needs a cell too, so the view scrolls
// by five and shows "fghij" and a blank.
TEST_F(Drawing, TextBoxShowsItsTextInASingleBorderAndTheCursor) {
  Form& form = makeForm("F", {0, 0, 10, 30});
  TextBox& box = form.add<TextBox>("txtLine", {0, 2, 3, 8});
  box.setText("abcdefghij");
  form.show();
  EXPECT_EQ(shown(1, 3, 8), bytes({218}) + std::string(6, static_cast<char>(196)) + bytes({191}));
  // Six cells inside; the text scrolls so that the cursor after "j" shows.
  EXPECT_EQ(shown(2, 3, 8), bytes({179}) + "fghij " + bytes({179}));
  EXPECT_TRUE(terminal.presented().cursorVisible());
  // The presented cursor counts from 1 while shown and shownCell count from 0: the blank after "j"
  // is cell (2, 9), so the cursor is at row 3, column 10.
  EXPECT_EQ(terminal.presented().cursorRow(), 3);
  EXPECT_EQ(terminal.presented().cursorCol(), 10);
  press(keys::kHome);
  EXPECT_EQ(shown(2, 4, 6), "abcdef");
  EXPECT_EQ(terminal.presented().cursorCol(), 5);
}

// A height of 5 leaves three rows inside the border, and four entries do not fit, so the scroll
// bar appears on the right border at column 12.
TEST_F(Drawing, ListBoxShowsSelectionReversedAndAScrollBarWhenFull) {
  Form& form = makeForm("F", {0, 0, 12, 30});
  ListBox& list = form.add<ListBox>("lstSongs", {0, 0, 5, 12});
  for (const char* entry : {" 1. One", " 2. Two", " 3. Three", " 4. Four"}) list.addItem(entry);
  form.show();
  EXPECT_EQ(shown(2, 2, 10), " 1. One   ");
  EXPECT_EQ(shown(4, 2, 10), " 3. Three ");
  EXPECT_EQ(shownCell(2, 12).ch, 24);   // up arrow on the right border
  EXPECT_EQ(shownCell(4, 12).ch, 25);   // down arrow
  EXPECT_EQ(shownCell(3, 12).ch, 219);  // thumb at the top
  // The list scrolls just far enough to show the selection: entry 3 in three rows makes entry 1
  // the top one. The selected entry is then on row 4, and row 3 must be back in normal colours.
  list.setSelectedIndex(3);
  EXPECT_EQ(list.topIndex(), 1);
  EXPECT_EQ(shown(4, 2, 10), " 4. Four  ");
  EXPECT_EQ(shownCell(4, 3).fg, 7);
  EXPECT_EQ(shownCell(4, 3).bg, 0);
  EXPECT_EQ(shownCell(3, 3).bg, 7);
}

TEST_F(Drawing, ShortListHasNoScrollBar) {
  Form& form = makeForm("F", {0, 0, 12, 30});
  ListBox& list = form.add<ListBox>("lst", {0, 0, 5, 12});
  list.addItem("a");
  form.show();
  EXPECT_EQ(shownCell(2, 12).ch, 186);  // the border only (double: focused)
}

// A control added in the frame is placed from the frame's inside. The frame is at screen (6, 63),
// its border takes one cell, and so the label at {0, 0} lands on (7, 64).
TEST_F(Drawing, FrameDrawsCaptionAndHoldsItsControls) {
  Form& form = makeForm("VMU", {0, 62, 10, 18});
  Frame& frame = form.add<Frame>("frameTime", {5, 0, 3, 16});
  frame.setCaption("Time");
  Label& time = form.addIn<Label>(frame, "lblTime", {0, 0, 1, 14});
  time.setCaption("12:34:56");
  form.show();
  EXPECT_EQ(shown(6, 63, 16), bytes({218}) + "Time" + std::string(10, static_cast<char>(196)) + bytes({191}));
  EXPECT_EQ(shown(7, 64, 14), "12:34:56      ");
  EXPECT_EQ(time.screenRect(), (Rect{7, 64, 1, 14}));
}

// Closed, the list shows the current drive and a down arrow in the last of its 17 cells. Enter
// opens a bordered box on the row below, its entries one cell further in; Esc closes it and the
// form's blank cells return.
TEST_F(Drawing, DriveListIsOneRowWithADropDown) {
  Form& form = makeForm("F", {0, 0, 10, 30});
  DriveList& drive = form.add<DriveList>("driveMain", {0, 7, 1, 17});
  form.show();
  EXPECT_EQ(shown(1, 8, 17), "/" + std::string(15, ' ') + bytes({25}));
  EXPECT_EQ(shownCell(1, 8).bg, 0);  // focused: reversed
  press(keys::kEnter);
  EXPECT_TRUE(drive.droppedDown());
  EXPECT_EQ(shownCell(2, 8).ch, 218);
  EXPECT_EQ(shown(3, 9, 2), "/ ");
  press(keys::kEsc);
  EXPECT_FALSE(drive.droppedDown());
  EXPECT_EQ(shownCell(2, 8).ch, ' ');
}

// The menu bar takes the first row inside the border, so of 21 rows two go to the border and one
// to the bar, which leaves 18 for the client area.
TEST_F(Drawing, MenuBarAndOpenMenu) {
  Form& form = makeForm("Main", {0, 0, 21, 56});
  Menu& file = form.menuBar().addMenu("mnuFile", "&File");
  file.addItem("mnuFileOpen", "&Open");
  file.addItem("mnuFileBar1", "-");
  file.addItem("mnuFileExit", "E&xit");
  form.menuBar().addMenu("mnuHelp", "&Help");
  form.show();
  EXPECT_EQ(form.clientRect(), (Rect{2, 1, 18, 54}));
  EXPECT_EQ(shown(1, 1, 14), " File  Help   ");
  EXPECT_EQ(shownCell(1, 2).fg, 15);
  // The access letter with Alt opens the menu, reverses its title in the bar and highlights the
  // first entry.
  press(keys::altKey('f'));
  EXPECT_EQ(shown(1, 1, 6), " File ");
  EXPECT_EQ(shownCell(1, 2).bg, 0);
  // The open menu is drawn over the client area from row 2. Its width of 8 is the six cells of "
  // Open " or " Exit " and the two borders.
  EXPECT_EQ(shown(2, 1, 8), bytes({218, 196, 196, 196, 196, 196, 196, 191}));
  EXPECT_EQ(shown(3, 1, 8), bytes({179}) + " Open " + bytes({179}));
  EXPECT_EQ(shownCell(3, 3).bg, 0);  // first entry highlighted
  // The separator joins the border at both ends with tee pieces and takes a row of its own, so
  // "Exit" is on row 5.
  EXPECT_EQ(shown(4, 1, 8), bytes({195, 196, 196, 196, 196, 196, 196, 180}));
  EXPECT_EQ(shown(5, 1, 8), bytes({179}) + " Exit " + bytes({179}));
}

}  // namespace
}  // namespace melotar::forms::testing
