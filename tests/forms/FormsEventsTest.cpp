// Events: load on first show, captions presented at once inside handlers,
// selected indexes set by code, refused indexes, findControl, timers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "common/RunTimeError.h"

namespace melotar::forms::testing {
namespace {

using Events = FormsTest;

// The handler records whether the form is visible at that moment, so the single "load hidden"
// entry shows both that Load comes before the form appears and that the second show() doesn't run
// it again. The tag is set while the form is hidden and is still there after the next show.
TEST_F(Events, LoadRunsOnceBeforeTheFirstShowingAndHidingKeepsState) {
  Form& form = makeForm("frmAbout", {5, 20, 12, 39});
  Label& label = form.add<Label>("Label1", {1, 2, 1, 10});
  std::vector<std::string> events;
  form.onLoad = [&] {
    events.push_back(form.visible() ? "load visible" : "load hidden");
    label.setCaption("loaded");
  };
  EXPECT_FALSE(form.loaded());
  form.show();
  form.hide();
  label.setTag("kept");
  form.show();
  EXPECT_EQ(events, (std::vector<std::string>{"load hidden"}));
  EXPECT_EQ(label.caption(), "loaded");
  EXPECT_EQ(label.tag(), "kept");
  // Screen position is form origin plus one border cell plus the label's client position: row 5 +
  // 1 + 1 = 7, column 20 + 1 + 2 = 23.
  EXPECT_EQ(shown(7, 23, 6), "loaded");
}

TEST_F(Events, ACaptionSetInsideAHandlerIsPresentedBeforeTheHandlerReturns) {
  Form& form = makeForm("frmMain", {0, 0, 21, 56});
  Label& playing = form.add<Label>("lblPlaying", {17, 14, 1, 40});
  CommandButton& test = form.add<CommandButton>("cmdTestLine", {14, 45, 3, 8});
  test.setCaption("&Test");
  std::vector<std::string> seenDuringHandler;
  test.onClick = [&] {
    // The shorter text comes second on purpose: "abc" over "cdefg" must also blank the two cells
    // left from "fg", hence the expected "abc  ".
    for (const char* line : {"cdefg", "abc"}) {
      playing.setCaption(line);
      // Reading the screen here, between two captions of the same handler run, would miss the
      // first text if presenting waited until the handler had returned.
      seenDuringHandler.push_back(shown(18, 15, 5));  // client row 17, col 14
    }
  };
  form.show();
  press(keys::altKey('t'));
  EXPECT_EQ(seenDuringHandler, (std::vector<std::string>{"cdefg", "abc  "}));
}

// The form is never shown here, so the click handler has to run from within setSelectedIndex
// itself, not from the event loop.
TEST_F(Events, SettingASelectedIndexRunsTheClickHandler) {
  Form& form = makeForm("frmOpen", {4, 23, 17, 37});
  ListBox& files = form.add<ListBox>("fileMain", {3, 18, 9, 17});
  Label& name = form.add<Label>("lblFile", {1, 0, 1, 35});
  files.addItem("A.TUN");
  files.addItem("b.tun");
  files.onClick = [&] { name.setCaption(files.list(files.selectedIndex())); };
  files.setSelectedIndex(1);
  EXPECT_EQ(name.caption(), "b.tun");
  EXPECT_EQ(files.text(), "b.tun");
  // Also when it is selected already, as a selection by the user does.
  name.setCaption("");
  // The caption was emptied just before, so finding "b.tun" again proves a second run of the
  // handler for the same index.
  files.setSelectedIndex(1);
  EXPECT_EQ(name.caption(), "b.tun");
  // -1 clears the selection without a click.
  files.setSelectedIndex(-1);
  EXPECT_EQ(files.text(), "");
  // The caption still holds the previous entry. A click with index -1 would have gone through
  // list(-1) in the handler.
  EXPECT_EQ(name.caption(), "b.tun");
}

TEST_F(Events, AnIndexBeyondTheListIsRefusedAndChangesNothing) {
  Form& form = makeForm("F", {0, 0, 12, 30});
  ListBox& list = form.add<ListBox>("lst", {0, 0, 5, 12});
  int clicks = 0;
  list.onClick = [&] { ++clicks; };
  list.addItem("only");
  list.setSelectedIndex(0);
  // With one entry, -1 and 0 are the accepted values. 1 is the first index past the end, 5 lies
  // well past it, and -2 is just below the "no selection" value.
  for (int index : {1, 5, -2}) {
    try {
      list.setSelectedIndex(index);
      ADD_FAILURE() << "index " << index << " accepted";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), ListControl::kInvalidPropertyValue);
    }
  }
  EXPECT_EQ(list.selectedIndex(), 0);
  // The one click comes from selecting index 0 above; the three refused indexes add none, so the
  // check comes before the handler is called.
  EXPECT_EQ(clicks, 1);
  EXPECT_THROW(list.list(1), RunTimeError);
  EXPECT_THROW(list.removeItem(1), RunTimeError);
  list.removeItem(0);
  EXPECT_EQ(list.listCount(), 0);
  // Removing the selected entry leaves nothing selected. The list is now empty, and even index 0
  // is refused in the next line.
  EXPECT_EQ(list.selectedIndex(), -1);
  EXPECT_THROW(list.setSelectedIndex(0), RunTimeError);
}

// The selection follows the entry, not the number. With "c" selected at 2, removing "a" moves it
// to index 1; removing index 1 then takes out "c" itself, and the selection becomes -1 instead of
// passing to "d".
TEST_F(Events, RemovingEntriesKeepsTheSelectionOnItsEntry) {
  Form& form = makeForm("F", {0, 0, 12, 30});
  ListBox& list = form.add<ListBox>("lstSongs", {0, 0, 5, 12});
  for (const char* entry : {"a", "b", "c", "d"}) list.addItem(entry);
  list.setSelectedIndex(2);
  list.removeItem(0);
  EXPECT_EQ(list.text(), "c");
  list.removeItem(1);
  EXPECT_EQ(list.selectedIndex(), -1);
  list.clear();
  EXPECT_EQ(list.listCount(), 0);
}

// The exception thrown in the Load handler must travel through the form and the event loop to the
// caller of run(), which neither swallows it nor goes on.
TEST_F(Events, AnErrorInAHandlerLeavesTheEventLoop) {
  Form& form = makeForm("F", {0, 0, 12, 30});
  ListBox& list = form.add<ListBox>("fileMain", {0, 0, 5, 12});
  form.onLoad = [&] { list.setSelectedIndex(0); };  // an empty list
  EXPECT_THROW(app.run(form), RunTimeError);
}

TEST_F(Events, FindControlIgnoresCaseAndTellsArrayIndexes) {
  Form& form = makeForm("frmVmu", {0, 62, 10, 18});
  std::vector<Label*> bars;
  // Sixteen labels share one name and differ by the last argument, their array index 0 to 15, so
  // 16 is the first index not found below.
  for (int i = 0; i < 16; ++i) bars.push_back(&form.add<Label>("lblVMU", {1, i, 3, 1}, i));
  Frame& frame = form.add<Frame>("frameTime", {5, 0, 3, 16});
  Label& time = form.addIn<Label>(frame, "lblTime", {0, 0, 1, 14});
  Menu& menu = form.menuBar().addMenu("mnuHelp", "&Help");
  EXPECT_EQ(form.findControl("LBLTIME"), &time);
  EXPECT_EQ(form.find<Label>("lbltime"), &time);
  EXPECT_EQ(form.findControl("LBLVMU", 3), bars[3]);
  EXPECT_EQ(form.findControl("lblVmu", 15), bars[15]);
  EXPECT_EQ(form.findControl("LBLVMU"), nullptr);  // an array needs its index
  EXPECT_EQ(form.findControl("LBLVMU", 16), nullptr);
  // An index given for a control that was created without one finds nothing, even when that index
  // is 0.
  EXPECT_EQ(form.findControl("lblTime", 0), nullptr);
  // The name matches but the type doesn't, so the typed lookup gives null, not a wrongly cast
  // pointer.
  EXPECT_EQ(form.find<ListBox>("lblTime"), nullptr);
  EXPECT_EQ(form.findControl("MNUHELP"), &menu);
  EXPECT_EQ(app.findForm("FRMVMU"), &form);
  EXPECT_EQ(app.findForm("frmNone"), nullptr);
}

// The interval counts from the moment the form is loaded. The clock stands at 5000 then, and ten
// steps of 250 take it to 7500, which gives ticks at 6000 and 7000.
TEST_F(Events, TimersTickAtTheirIntervalFromTheEventLoopClock) {
  Form& form = makeForm("frmMain", {0, 0, 21, 56});
  Timer& timer = form.add<Timer>("timerUpdateTime");
  timer.setIntervalMs(1000);
  std::vector<long long> ticks;
  timer.onTimer = [&] { ticks.push_back(clock.now().count()); };
  clock.advance(std::chrono::milliseconds(5000));
  app.runUntilIdle();
  EXPECT_TRUE(ticks.empty());  // the form is not loaded yet
  form.show();
  for (int step = 0; step < 10; ++step) {
    clock.advance(std::chrono::milliseconds(250));
    app.runUntilIdle();
  }
  EXPECT_EQ(ticks, (std::vector<long long>{6000, 7000}));
  // Late by several intervals (a handler ran long): one tick, then one
  // interval from that tick.
  clock.advance(std::chrono::milliseconds(3700));
  app.runUntilIdle();
  EXPECT_EQ(ticks.size(), 3u);
  // The late tick came at 7500 + 3700 = 11200, so the next is due at 12200. At 12199 nothing may
  // happen; a timer holding to its old grid would have ticked at 12000.
  clock.advance(std::chrono::milliseconds(999));
  app.runUntilIdle();
  EXPECT_EQ(ticks.size(), 3u);
  clock.advance(std::chrono::milliseconds(1));
  app.runUntilIdle();
  EXPECT_EQ(ticks.size(), 4u);
  timer.setTimerEnabled(false);
  clock.advance(std::chrono::milliseconds(5000));
  app.runUntilIdle();
  EXPECT_EQ(ticks.size(), 4u);
}

// The clock moves just where the test moves it. The handler's 5000 ms span five intervals but
// yield one tick, delivered after the handler has returned.
TEST_F(Events, TimersKeepTickingWhileAModalFormIsShownButNotDuringAHandler) {
  Form& main = makeForm("frmMain", {0, 0, 21, 56});
  Timer& timer = main.add<Timer>("timerUpdateTime");
  timer.setIntervalMs(1000);
  int ticks = 0;
  timer.onTimer = [&] { ++ticks; };
  CommandButton& play = main.add<CommandButton>("cmdPlay", {8, 42, 3, 11});
  play.setCaption("&Play");
  play.onClick = [&] { clock.advance(std::chrono::milliseconds(5000)); };  // a long song
  Form& about = makeForm("frmAbout", {5, 20, 12, 39});
  main.show();
  press(keys::altKey('p'));
  EXPECT_EQ(ticks, 1);
  int idles = 0;
  app.setIdleHook([&] {
    clock.advance(std::chrono::milliseconds(1000));
    // The first two idles give a tick each. The third advances the clock too, but hides the form
    // at once, so the modal loop ends before that tick: 1 + 2 = 3.
    if (++idles == 3) about.hide();
  });
  about.showModal();
  EXPECT_EQ(ticks, 3);
}

TEST_F(Events, ATimerSlowerThanItsIntervalDoesNotStarveKeys) {
  Form& form = makeForm("F", {0, 0, 21, 56});
  TextBox& box = form.add<TextBox>("txt", {0, 0, 3, 20});
  Timer& timer = form.add<Timer>("tmr");
  timer.setIntervalMs(10);
  std::vector<std::string> order;
  timer.onTimer = [&] {
    order.push_back("tick");
    // Each tick makes the next one due, so a loop that served timers first would never reach the
    // keys. The limit of 20 entries lets the timer fall quiet in the end; without it
    // runUntilIdle() would not return.
    if (order.size() < 20) clock.advance(std::chrono::milliseconds(50));  // always due again
  };
  box.onChange = [&] { order.push_back("key " + box.text()); };
  form.show();
  clock.advance(std::chrono::milliseconds(10));
  terminal.pushText("ab");
  app.runUntilIdle();
  // A fatal assertion, because the next statement forms begin() + 4, which is invalid for a
  // shorter vector.
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
            (std::vector<std::string>{"tick", "key a", "tick", "key ab"}));
}

TEST_F(Events, TheLoopWaitsNoLongerThanTheNextTimerIsDue) {
  Form& form = makeForm("F", {0, 0, 21, 56});
  Timer& timer = form.add<Timer>("tmr");
  timer.setIntervalMs(300);
  form.show();
  EXPECT_FALSE(app.processEvent(std::chrono::milliseconds(1000)));
  // The allowed wait is 1000 ms, but the timer is due after 300, and the shorter of the two must
  // be used or the tick would come late.
  EXPECT_EQ(terminal.waitedTime(), std::chrono::milliseconds(300));
}

TEST_F(Events, DirectoryStyleChainOfChangeEventsRunsInTurn) {
  Form& form = makeForm("frmOpen", {4, 23, 17, 37});
  DriveList& drive = form.add<DriveList>("driveMain", {0, 7, 1, 17});
  std::vector<std::string> events;
  drive.onChange = [&] { events.push_back("drive " + drive.drive()); };
  form.show();
  // The first Enter opens the drop-down and the second takes its entry. One event for two keys
  // means that opening alone raises no change.
  press(keys::kEnter);
  press(keys::kEnter);
  EXPECT_EQ(events, (std::vector<std::string>{"drive /"}));
  EXPECT_FALSE(drive.droppedDown());
  try {
    drive.setDrive("C:");
    ADD_FAILURE() << "a second drive accepted";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), 68);
  }
  EXPECT_EQ(drive.drive(), "/");
}

TEST_F(Events, MessageBoxWaitsForOk) {
  Form& main = makeForm("frmMain", {0, 0, 21, 56});
  main.show();
  std::string seen;
  // messageBox() doesn't return until it is answered, so the hook has to act from inside its loop:
  // it looks for the text on the screen, then queues the Enter that closes the box.
  app.setIdleHook([&] {
    for (int row = 0; row < 25; ++row) {
      if (terminal.presented().rowText(row + 1).find("Error in program!") != std::string::npos) seen = "shown";
    }
    terminal.pushKey(keys::kEnter);
  });
  messageBox(app, "Error in program!");
  EXPECT_EQ(seen, "shown");
  EXPECT_EQ(app.activeForm(), &main);
  // The box is hidden after use but can still be found by name, so findForm() gives a usable
  // pointer here.
  EXPECT_FALSE(app.findForm("MessageBox")->visible());
}

TEST_F(Events, AMessageHoldingANameDrawsItsNoteGlyphOnItsRow) {
  Form& main = makeForm("frmMain", {0, 0, 21, 56});
  main.show();
  // The first piece is made a std::string because a literal plus a char would be pointer
  // arithmetic, not joining.
  const std::string text = std::string("Can't play Song ") + '\r' + "1.tun: File not found.";
  // The same text is shown both ways: AllGlyphs keeps the carriage return as a character within
  // one row, while RowsAtCr breaks there and drops it, leaving the blank before it at the end of
  // the first row.
  for (const auto kind : {MessageText::AllGlyphs, MessageText::RowsAtCr}) {
    std::vector<std::string> rows;
    app.setIdleHook([&] {
      // The rows are copied while the box is open and waiting, before the queued Enter closes it.
      rows = app.findForm("MessageBox")->find<Label>("lblMessage")->captionRows();
      terminal.pushKey(keys::kEnter);
    });
    messageBox(app, text, "", kind);
    if (kind == MessageText::AllGlyphs) {
      EXPECT_EQ(rows, std::vector<std::string>{text});
    } else {
      EXPECT_EQ(rows, (std::vector<std::string>{"Can't play Song ", "1.tun: File not found."}));
    }
  }
}

}  // namespace
}  // namespace melotar::forms::testing
