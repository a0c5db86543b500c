// A small form on the real terminal for the end-to-end test of the forms
// engine: a menu bar, a button with an access letter, a list, a timer.
#include <cstdio>
#include <string>

#include "common/RunTimeError.h"
#include "forms/Forms.h"
#include "terminal/NcursesTerminal.h"

namespace {

using namespace melotar::forms;

// Builds the whole form, attaches the handlers and then stays in app.run until the Exit item asks
// the application to quit. The terminal, screen and application are locals, so they are destroyed
// on return or when an exception passes through.
int runDemo() {
  melotar::NcursesTerminal terminal;
  melotar::TextScreen screen;
  Application app(terminal, screen);

  Form& frmDemo = app.addForm("frmDemo");
  frmDemo.setCaption("Forms demo");
  frmDemo.setRect({2, 10, 16, 50});
  frmDemo.setBorderStyle(kBorderFixedSingle);
  frmDemo.setColors({0, 7});

  Menu& mnuFile = frmDemo.menuBar().addMenu("mnuFile", "&File");
  MenuItem& mnuFileHello = mnuFile.addItem("mnuFileHello", "&Hello");
  mnuFile.addItem("mnuFileBar1", "-");
  MenuItem& mnuFileExit = mnuFile.addItem("mnuFileExit", "E&xit");

  Label& lblStatus = frmDemo.add<Label>("lblStatus", {0, 1, 1, 40});
  lblStatus.setCaption("Ready");
  CommandButton& cmdPress = frmDemo.add<CommandButton>("cmdPress", {2, 1, 3, 12});
  cmdPress.setCaption("&Press");
  cmdPress.setTabIndex(0);
  ListBox& lstItems = frmDemo.add<ListBox>("lstItems", {6, 1, 6, 20});
  lstItems.setTabIndex(1);
  Label& lblTicks = frmDemo.add<Label>("lblTicks", {6, 24, 1, 20});
  Timer& timerTicks = frmDemo.add<Timer>("timerTicks");

  // The handlers capture these counters and the controls by reference. That holds because run is
  // called from this same function, whose locals stay alive while events are handled.
  int presses = 0;
  int ticks = 0;
  frmDemo.onLoad = [&] {
    for (const char* item : {"Apple", "Banana", "Cherry"}) lstItems.addItem(item);
    app.setScreenFill({176, 3, 1});
    // At 200 ms the tick label changes about five times a second, which shows the timer working
    // without any input.
    timerTicks.setIntervalMs(200);
  };
  // The count is raised before it is shown, so the first press reads "Pressed 1".
  cmdPress.onClick = [&] { lblStatus.setCaption("Pressed " + std::to_string(++presses)); };
  lstItems.onDoubleClick = [&] { lblStatus.setCaption("Chosen " + lstItems.text()); };
  mnuFileHello.onClick = [&] { lblStatus.setCaption("Hello from the menu"); };
  mnuFileExit.onClick = [&] { app.quit(); };
  timerTicks.onTimer = [&] { lblTicks.setCaption("Ticks " + std::to_string(++ticks)); };

  app.run(frmDemo);
  return 0;
}

}  // namespace

// Messages are printed only after runDemo has been left and its terminal destroyed, so they land
// on the normal screen. The exit status is 0 after a normal end, 1 after a run-time error and 2
// when no terminal is available.
int main() {
  int status = 0;
  try {
    status = runDemo();
  } catch (const melotar::RunTimeError& error) {
    std::printf("Run-time error %d: %s\n", error.number(), error.what());
    status = 1;
  } catch (const melotar::TerminalUnavailable& error) {
    std::fprintf(stderr, "formsdemo: %s\n", error.what());
    return 2;
  }
  // Also printed after a run-time error, but not when the terminal was unavailable, since that
  // branch returns early.
  std::printf("formsdemo ended\n");
  return status;
}
