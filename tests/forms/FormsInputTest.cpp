// Keyboard and mouse: focus order, access letters, menus, default and cancel
// buttons, editing, lists, modal forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormsTestSupport.h"

namespace melotar::forms::testing {
namespace {

// The file-open form's layout: labels with access letters in the focus
// order, a drive list, lists and two buttons.
class OpenLikeForm : public FormsTest {
 protected:
  // Members are initialised in the order they are declared, so the form must stay first: each
  // control below is added to it.
  Form& form = makeForm("frmOpen", {4, 23, 17, 37});
  Label& lblDrive = form.add<Label>("lblDrive", {0, 0, 1, 7});
  DriveList& driveMain = form.add<DriveList>("driveMain", {0, 7, 1, 17});
  Label& lblFile = form.add<Label>("lblFile", {1, 0, 1, 35});
  Label& lblDirectory = form.add<Label>("lblDirectory", {2, 1, 1, 10});
  Label& label1 = form.add<Label>("Label1", {2, 19, 1, 5});
  ListBox& dirMain = form.add<ListBox>("dirMain", {3, 0, 9, 17});
  ListBox& fileMain = form.add<ListBox>("fileMain", {3, 18, 9, 17});
  CommandButton& cmdOk = form.add<CommandButton>("cmdOk", {12, 4, 3, 10});
  CommandButton& cmdCancel = form.add<CommandButton>("cmdCancel", {12, 21, 3, 10});
  std::vector<std::string> events;

  void SetUp() override {
    // Creation order and tab order differ on purpose. Each label with an access letter sits
    // directly before its control: lblDrive 0 and driveMain 1, lblDirectory 2 and dirMain 3,
    // label1 4 and fileMain 5. lblFile has no letter and goes last.
    const std::vector<std::pair<Control*, int>> tabs = {{&lblDrive, 0},     {&driveMain, 1}, {&lblFile, 8},
                                                        {&lblDirectory, 2}, {&label1, 4},    {&dirMain, 3},
                                                        {&fileMain, 5},     {&cmdOk, 6},     {&cmdCancel, 7}};
    for (auto [control, tab] : tabs) control->setTabIndex(tab);
    lblDrive.setCaption("D&rive:");
    lblDirectory.setCaption("&Directory:");
    label1.setCaption("&File:");
    cmdOk.setCaption("&Ok");
    cmdCancel.setCaption("&Cancel");
    // This is what lets Esc press the button from anywhere on the form.
    cmdCancel.setCancel(true);
    // The handlers just record their names and leave the form open, so a test can go on pressing
    // keys after "ok" or "cancel".
    cmdOk.onClick = [this] { events.push_back("ok"); };
    cmdCancel.onClick = [this] { events.push_back("cancel"); };
    form.show();
  }
};

TEST_F(OpenLikeForm, TabAndShiftTabFollowTheTabIndexAndSkipLabels) {
  // The lowest tab index belongs to a label, so the first focus goes to index 1.
  EXPECT_EQ(form.focused(), &driveMain);
  // After cmdCancel at 7 come lblFile at 8 and, wrapping round, lblDrive at 0. Both are labels and
  // are passed over, so the fifth Tab is back at driveMain.
  const std::vector<Control*> forward = {&dirMain, &fileMain, &cmdOk, &cmdCancel, &driveMain};
  for (Control* expected : forward) {
    press(keys::kTab);
    EXPECT_EQ(form.focused(), expected) << form.focused()->name();
  }
  press(keys::kShiftTab);
  EXPECT_EQ(form.focused(), &cmdCancel);
  press(keys::kShiftTab);
  EXPECT_EQ(form.focused(), &cmdOk);
}

TEST_F(OpenLikeForm, LabelAccessLettersMoveTheFocusToTheNextControl) {
  struct Case {
    char letter;
    Control* target;
  };
  // The order makes each step a real move: focus starts on driveMain, so R comes last. 'R' also
  // matches the small letter in "D&rive:", so case doesn't count.
  const std::vector<Case> cases = {{'D', &dirMain}, {'F', &fileMain}, {'R', &driveMain}};
  for (const Case& c : cases) {
    press(keys::altKey(c.letter));
    EXPECT_EQ(form.focused(), c.target) << c.letter;
  }
  EXPECT_TRUE(events.empty());
}

TEST_F(OpenLikeForm, ButtonAccessLetterFocusesAndPressesIt) {
  press(keys::altKey('o'));
  EXPECT_EQ(events, (std::vector<std::string>{"ok"}));
  EXPECT_EQ(form.focused(), &cmdOk);
  // On a focused button a plain letter works as well.
  press("c");
  EXPECT_EQ(events, (std::vector<std::string>{"ok", "cancel"}));
}

TEST_F(OpenLikeForm, EscPressesTheCancelButtonUnlessADropDownIsOpen) {
  press(keys::kEnter);  // opens the drive drop-down
  ASSERT_TRUE(driveMain.droppedDown());
  // The first Esc is used up by closing the drop-down and doesn't reach the cancel button; the
  // second finds nothing open and presses it.
  press(keys::kEsc);
  EXPECT_TRUE(events.empty());
  press(keys::kEsc);
  EXPECT_EQ(events, (std::vector<std::string>{"cancel"}));
}

// Alt+C is used to get the focus there, but it presses the button too, so that event is cleared.
// Tab and Shift+Tab then leave and return without pressing, and Enter and Space account for the
// two events.
TEST_F(OpenLikeForm, EnterAndSpacePressTheFocusedButton) {
  press(keys::altKey('c'));
  events.clear();
  press(keys::kTab);  // back to the drive list, wrapping round
  press(keys::kShiftTab);
  press(keys::kEnter);
  press(keys::kSpace);
  EXPECT_EQ(events, (std::vector<std::string>{"cancel", "cancel"}));
}

TEST_F(OpenLikeForm, MouseClicksPressButtonsAndFocusLists) {
  const Rect ok = cmdOk.screenRect();
  // The button is three rows high, so one row down from its top is the middle row.
  click(ok.top + 1, ok.left + 3);
  EXPECT_EQ(events, (std::vector<std::string>{"ok"}));
  const Rect files = fileMain.screenRect();
  // No entries were added to this list, so the click has nothing to select, yet it still moves the
  // focus.
  click(files.top + 1, files.left + 1);
  EXPECT_EQ(form.focused(), &fileMain);
  // Labels never take the focus, also not by a click.
  click(lblFile.screenRect().top, lblFile.screenRect().left);
  EXPECT_EQ(form.focused(), &fileMain);
}

class ListInput : public FormsTest {
 protected:
  Form& form = makeForm("F", {0, 0, 12, 30});
  ListBox& list = form.add<ListBox>("lstSongs", {0, 0, 5, 20});  // three rows inside
  std::vector<std::string> events;

  // Eight entries against three visible rows make scrolling necessary, and no entry is selected at
  // the start, so the index is -1.
  void SetUp() override {
    for (int i = 1; i <= 8; ++i) list.addItem("song " + std::to_string(i));
    list.onClick = [this] { events.push_back("click " + std::to_string(list.selectedIndex())); };
    list.onDoubleClick = [this] { events.push_back("double " + std::to_string(list.selectedIndex())); };
    form.show();
  }
};

TEST_F(ListInput, ArrowsPagesAndEndsMoveTheSelectionWithClicks) {
  struct Step {
    std::string_view key;
    int selected;
    int top;
  };
  // The first Down goes from no selection to entry 0. A page is the three visible rows: PgDn goes
  // from 1 to 4 and scrolls just enough to show it last (rows 2, 3, 4), PgUp goes from 7 to 4 and
  // shows it first. End puts entries 5 to 7 in view.
  const std::vector<Step> steps = {
      {keys::kDown, 0, 0}, {keys::kDown, 1, 0}, {keys::kPgDn, 4, 2}, {keys::kEnd, 7, 5},
      {keys::kDown, 7, 5}, {keys::kPgUp, 4, 4}, {keys::kHome, 0, 0}, {keys::kUp, 0, 0},
  };
  for (const Step& step : steps) {
    press(step.key);
    EXPECT_EQ(list.selectedIndex(), step.selected) << keys::keyName(step.key);
    EXPECT_EQ(list.topIndex(), step.top) << keys::keyName(step.key);
  }
  // No click when the selection stays (Down at the end, Up at the top).
  EXPECT_EQ(events, (std::vector<std::string>{"click 0", "click 1", "click 4", "click 7", "click 4", "click 0"}));
}

// Space on a list without a selection takes the first entry. Pressed again it clicks the same
// entry once more, unlike an arrow key that can't move, which stays silent.
TEST_F(ListInput, EnterDoubleClicksAndSpaceClicksTheSelectedEntry) {
  press(keys::kEnter);  // nothing selected: nothing happens
  EXPECT_TRUE(events.empty());
  press(keys::kSpace);
  press(keys::kSpace);
  press(keys::kEnter);
  EXPECT_EQ(events, (std::vector<std::string>{"click 0", "click 0", "double 0"}));
}

TEST_F(ListInput, MouseSelectsAndDoubleClickSelectsThenDoubleClicks) {
  const Rect at = list.screenRect();
  click(at.top + 2, at.left + 3);  // second row inside the border
  EXPECT_EQ(list.selectedIndex(), 1);
  // Row 3 below the top edge is the third entry, index 2. It wasn't selected, so the double click
  // first selects it, with its click event, and then raises its own.
  click(at.top + 3, at.left + 3, true);
  EXPECT_EQ(events, (std::vector<std::string>{"click 1", "click 2", "double 2"}));
  events.clear();
  click(at.top + 3, at.left + 3, true);  // already selected: the double click only
  EXPECT_EQ(events, (std::vector<std::string>{"double 2"}));
  // Below the last entry shown (the bottom border) selects nothing.
  click(at.top + 4, at.left + 3);
  EXPECT_EQ(list.selectedIndex(), 2);
  // The scroll bar's down arrow scrolls without selecting.
  click(at.top + 3, at.right() - 1);
  EXPECT_EQ(list.topIndex(), 1);
  EXPECT_EQ(list.selectedIndex(), 2);
}

// Each step checks text and cursor together, since a key can change one without the other.
TEST_F(FormsTest, TextBoxEditingKeysAndChangeEvents) {
  Form& form = makeForm("F", {0, 0, 8, 40});
  TextBox& box = form.add<TextBox>("txtPlayLine", {0, 0, 3, 20});
  int changes = 0;
  box.onChange = [&] { ++changes; };
  form.show();
  terminal.pushText("cdeg");
  app.runUntilIdle();
  EXPECT_EQ(box.text(), "cdeg");
  struct Step {
    std::string_view key;
    const char* text;
    int cursor;
  };
  // The typed text leaves the cursor at 4. Left takes it to 3, so "f" goes in before the "g".
  // Backspace at the start and Delete and Right at the end have nothing to act on and must leave
  // both text and cursor alone.
  const std::vector<Step> steps = {
      {keys::kLeft, "cdeg", 3},      {"f", "cdefg", 4},       {keys::kHome, "cdefg", 0},    {keys::kDelete, "defg", 0},
      {keys::kBackspace, "defg", 0}, {keys::kEnd, "defg", 4}, {keys::kBackspace, "def", 3}, {keys::kDelete, "def", 3},
      {keys::kRight, "def", 3},      {" ", "def ", 4},
  };
  for (const Step& step : steps) {
    press(step.key);
    EXPECT_EQ(box.text(), step.text) << keys::keyName(step.key);
    EXPECT_EQ(box.cursorPosition(), step.cursor) << keys::keyName(step.key);
  }
  // Four typed characters and four later edits give 8. Cursor moves and keys without effect raise
  // no change event.
  EXPECT_EQ(changes, 4 + 1 + 1 + 1 + 1);  // typed, f, Delete, Backspace, blank
}

TEST_F(FormsTest, EnterInATextBoxPressesTheDefaultButton) {
  Form& form = makeForm("F", {0, 0, 8, 40});
  TextBox& box = form.add<TextBox>("txt", {0, 0, 3, 20});
  CommandButton& go = form.add<CommandButton>("cmdGo", {3, 0, 3, 8});
  int pressed = 0;
  go.onClick = [&] { ++pressed; };
  form.show();
  press(keys::kEnter);
  EXPECT_EQ(pressed, 0);  // not a default button yet
  go.setDefault(true);
  press(keys::kEnter);
  EXPECT_EQ(pressed, 1);
  // The default button is pressed from a distance: the focus stays in the text box, so typing can
  // go on.
  EXPECT_EQ(form.focused(), &box);
}

// The order of declaration is the order on screen and gives the indexes the tests use: menus File
// 0, Options 1, Help 2, and in File the entries Open 0, separator 1, Save 2, Exit 3. The separator
// counts as an entry.
class MenuInput : public FormsTest {
 protected:
  Form& form = makeForm("frmMain", {0, 0, 21, 56});
  Menu& mnuFile = form.menuBar().addMenu("mnuFile", "&File");
  MenuItem& mnuFileOpen = mnuFile.addItem("mnuFileOpen", "&Open");
  MenuItem& mnuFileBar1 = mnuFile.addItem("mnuFileBar1", "-");
  MenuItem& mnuFileSave = mnuFile.addItem("mnuFileSave", "&Save");
  MenuItem& mnuFileExit = mnuFile.addItem("mnuFileExit", "E&xit");
  Menu& mnuOptions = form.menuBar().addMenu("mnuOptions", "&Options");
  Menu& mnuHelp = form.menuBar().addMenu("mnuHelp", "&Help");
  MenuItem& mnuHelpAbout = mnuHelp.addItem("mnuHelpAbout", "&About...");
  TextBox& txt = form.add<TextBox>("txt", {14, 11, 3, 34});
  std::vector<std::string> events;

  void SetUp() override {
    // The element type is spelled out because the braces mix Menu and MenuItem pointers, from
    // which no common type could be deduced.
    for (Control* item :
         std::initializer_list<Control*>{&mnuFileOpen, &mnuFileSave, &mnuFileExit, &mnuOptions, &mnuHelpAbout}) {
      // The item is captured by value: the loop variable is gone by the time a handler runs.
      item->onClick = [this, item] { events.push_back(item->name()); };
    }
    form.show();
  }
};

TEST_F(MenuInput, AltLetterOpensAMenuAndTheEntryLetterChoosesIt) {
  press(keys::altKey('f'));
  EXPECT_EQ(form.menuBar().activeMenu(), 0);
  EXPECT_TRUE(form.menuBar().droppedDown());
  // With the drop-down open, a plain letter is matched against the entries of that menu: here the
  // x in "E&xit". Choosing an entry also leaves the menu bar.
  press("x");
  EXPECT_EQ(events, (std::vector<std::string>{"mnuFileExit"}));
  EXPECT_FALSE(form.menuBar().active());
}

TEST_F(MenuInput, F10ThenArrowsAndEnterSkippingSeparators) {
  press(keys::kF10);
  EXPECT_EQ(form.menuBar().activeMenu(), 0);
  // F10 activates the bar without opening a menu, unlike Alt with a letter, and the text cursor is
  // hidden while the bar has the keys.
  EXPECT_FALSE(form.menuBar().droppedDown());
  EXPECT_FALSE(terminal.presented().cursorVisible());
  press(keys::kDown);  // drops the menu down on its first entry
  EXPECT_EQ(form.menuBar().activeItem(), 0);
  press(keys::kDown);  // over the separator
  EXPECT_EQ(form.menuBar().activeItem(), 2);
  // The first Up goes from 2 back to 0, again over the separator at 1, and the second wraps from
  // the first entry to the last.
  press(keys::kUp);
  press(keys::kUp);  // wraps to Exit
  EXPECT_EQ(form.menuBar().activeItem(), 3);
  press(keys::kRight);  // Options has no entries; Help next
  press(keys::kRight);
  EXPECT_EQ(form.menuBar().activeMenu(), 2);
  // One Enter is enough to choose About, so moving along the bar to Help has also opened it on its
  // first entry.
  press(keys::kEnter);
  EXPECT_EQ(events, (std::vector<std::string>{"mnuHelpAbout"}));
  EXPECT_TRUE(terminal.presented().cursorVisible());  // back in the text box
}

TEST_F(MenuInput, EscClosesTheMenuAndKeysGoBackToTheForm) {
  press(keys::altKey('h'));
  press(keys::kEsc);
  EXPECT_FALSE(form.menuBar().active());
  // The letter is chosen because it is also the access letter of "&About...". Had the menu stayed
  // open, it would have run that entry and not reached the text box.
  press("a");
  EXPECT_EQ(txt.text(), "a");
  EXPECT_TRUE(events.empty());
}

TEST_F(MenuInput, AMenuWithoutEntriesIsChosenItself) {
  // "&Open" in the File menu has the same letter, but its drop-down is closed, so the title on the
  // bar gets the key.
  press(keys::altKey('o'));
  EXPECT_EQ(events, (std::vector<std::string>{"mnuOptions"}));
  EXPECT_FALSE(form.menuBar().active());
}

TEST_F(MenuInput, MouseOpensAMenuByItsTitleAndChoosesAnEntry) {
  // The menu bar takes the row directly above the client area.
  const int barRow = form.clientRect().top - 1;
  click(barRow, form.menuBar().titleColumn(0));
  EXPECT_TRUE(form.menuBar().droppedDown());
  const Rect drop = form.menuBar().dropDownRect();
  // One row for the drop-down's border plus the entry's index: 1 for the separator, 2 for Save.
  // The click on the separator must leave the menu open, or the next click would not find Save.
  click(drop.top + 1 + 1, drop.left + 2);  // the separator: nothing
  EXPECT_TRUE(events.empty());
  click(drop.top + 1 + 2, drop.left + 2);  // Save
  EXPECT_EQ(events, (std::vector<std::string>{"mnuFileSave"}));
  EXPECT_FALSE(form.menuBar().active());
  // A click elsewhere closes an open menu and chooses nothing.
  click(barRow, form.menuBar().titleColumn(2));
  click(15, 20);
  EXPECT_FALSE(form.menuBar().active());
  EXPECT_EQ(events.size(), 1u);
}

// showModal() runs its own event loop inside the click handler and returns when the dialog hides,
// which is why "back" comes after "done".
TEST_F(FormsTest, ModalFormTakesAllInputUntilItHides) {
  Form& main = makeForm("frmMain", {0, 0, 21, 56});
  CommandButton& open = main.add<CommandButton>("cmdOpen", {0, 0, 3, 10});
  open.setCaption("&Open");
  Form& dialog = makeForm("frmOpen", {4, 23, 10, 30});
  CommandButton& done = dialog.add<CommandButton>("cmdDone", {0, 0, 3, 10});
  done.setCaption("&Done");
  std::vector<std::string> events;
  open.onClick = [&] {
    events.push_back("open");
    dialog.showModal();
    events.push_back("back");
  };
  done.onClick = [&] {
    events.push_back("done");
    dialog.hide();
  };
  main.show();
  // While the dialog is shown, Alt+O and a click on the main form's button
  // do nothing; Alt+D closes it and the handler goes on.
  terminal.pushKey(keys::altKey('o'));
  terminal.pushKey(keys::altKey('o'));
  const Rect openAt = open.screenRect();
  // The button covers screen rows 1 to 3 and the dialog begins at row 4, so this click at row 3 is
  // really on the main form and not on the dialog.
  terminal.pushClick(openAt.top + 2, openAt.left + 2);
  terminal.pushKey(keys::altKey('d'));
  app.runUntilIdle();
  EXPECT_EQ(events, (std::vector<std::string>{"open", "done", "back"}));
  EXPECT_FALSE(dialog.visible());
  EXPECT_EQ(app.activeForm(), &main);
}

TEST_F(FormsTest, ModalFormIsDrawnOverTheFormBeneathAndKeepsItsState) {
  Form& main = makeForm("frmMain", {0, 0, 21, 56});
  Form& dialog = makeForm("frmAbout", {5, 20, 12, 39}, kBorderSizableToolWindow);
  ListBox& list = dialog.add<ListBox>("lst", {0, 0, 5, 10});
  list.addItem("x");
  list.addItem("y");
  int loads = 0;
  dialog.onLoad = [&] { ++loads; };
  main.show();
  // The keys are queued ahead because showModal() blocks. Two Downs select entry 0, then 1.
  terminal.pushKey(keys::kDown);
  terminal.pushKey(keys::kDown);
  terminal.pushKey(keys::kEsc);  // no cancel button: stays
  // The hook runs once the queued keys are used up, and hiding the dialog there is what lets
  // showModal() return.
  app.setIdleHook([&] { dialog.hide(); });
  dialog.showModal();
  EXPECT_EQ(list.selectedIndex(), 1);
  EXPECT_EQ(loads, 1);
  app.setIdleHook(nullptr);
  terminal.pushIdle();
  app.runUntilIdle();
  // Row 5, column 30 was on the dialog's top border and lies inside the main form, which covers
  // rows 0 to 20 and columns 0 to 55.
  EXPECT_EQ(shownCell(5, 30).bg, 7);  // main form again where the dialog was
  // One Up leads to entry 0 because the second showing starts from the kept selection of 1. The
  // load count stays at 1 for the same reason: the form was hidden, not unloaded.
  terminal.pushKey(keys::kUp);
  app.setIdleHook([&] { dialog.hide(); });
  dialog.showModal();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(list.selectedIndex(), 0);
}

TEST_F(FormsTest, ClickingANonModalFormActivatesIt) {
  Form& main = makeForm("frmMain", {0, 0, 21, 56});
  TextBox& text = main.add<TextBox>("txt", {0, 0, 3, 20});
  Form& vmu = makeForm("frmVmu", {0, 62, 10, 18});
  ListBox& list = vmu.add<ListBox>("lst", {0, 0, 5, 10});
  list.addItem("a");
  // The main form is shown last and so becomes the active one, which gives the click something to
  // change.
  vmu.show();
  main.show();
  EXPECT_EQ(app.activeForm(), &main);
  // The list's border is at row 1, column 63, so this hits its first entry. The click that
  // activates the form is also passed on to the control beneath it.
  click(2, 64);
  EXPECT_EQ(app.activeForm(), &vmu);
  EXPECT_EQ(list.selectedIndex(), 0);
  press("q");
  EXPECT_EQ(text.text(), "");
  // Row 5 is below the text box, which ends at row 3. Activating the form is enough: its text box
  // still has the focus and gets the next "q".
  click(5, 5);
  press("q");
  EXPECT_EQ(text.text(), "q");
}

TEST_F(FormsTest, MinimizeButtonCollapsesAndRestoresTheForm) {
  Form& form = makeForm("F", {2, 2, 8, 20});
  Label& label = form.add<Label>("lbl", {0, 0, 1, 5});
  label.setCaption("hello");
  form.show();
  EXPECT_EQ(shown(3, 3, 5), "hello");
  // The form's columns run from 2 to 21 and right() is 22, so the button is at column 19 of the
  // title row.
  click(2, form.rect().right() - 3);
  EXPECT_TRUE(form.minimized());
  EXPECT_EQ(shown(3, 3, 5), "     ");
  EXPECT_EQ(shownCell(3, 3).bg, 0);  // the screen fill
  // The same spot restores the form, so the title row must stay in place and keep reacting while
  // the form is minimized.
  click(2, form.rect().right() - 3);
  EXPECT_FALSE(form.minimized());
  EXPECT_EQ(shown(3, 3, 5), "hello");
}

}  // namespace
}  // namespace melotar::forms::testing
