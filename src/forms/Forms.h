#pragma once
// The text-mode forms engine: forms with controls, drawn into a TextScreen
// and shown through a Terminal, driven by one event loop.
//
// Usage:
//
//   melotar::TextScreen screen;
//   melotar::forms::Application app(terminal, screen);   // terminal: a Terminal
//   using namespace melotar::forms;
//
//   Form& frmMain = app.addForm("frmMain");
//   frmMain.setCaption("Demo");
//   frmMain.setRect({0, 0, 12, 40});         // top, left, outer height, width
//   frmMain.setBorderStyle(kBorderFixedSingle);
//   frmMain.setColors({0, 7});               // foreground, background
//   Menu& mnuFile = frmMain.menuBar().addMenu("mnuFile", "&File");
//   MenuItem& mnuFileExit = mnuFile.addItem("mnuFileExit", "E&xit");
//   Label& lblInfo = frmMain.add<Label>("lblInfo", {0, 0, 1, 30});  // client cells
//   CommandButton& cmdGo = frmMain.add<CommandButton>("cmdGo", {2, 0, 3, 10});
//   cmdGo.setCaption("&Go");
//   cmdGo.setTabIndex(0);
//   cmdGo.onClick = [&] { lblInfo.setCaption("pressed"); };  // shown at once
//   mnuFileExit.onClick = [&] { app.quit(); };
//   frmMain.onLoad = [&] { app.setScreenFill({4, 14, 1}); };
//   app.run(frmMain);   // loads and shows frmMain, dispatches until quit()
//
// Other forms are shown with show() (not modal) or showModal() (returns when
// the form hides itself). Controls are found by name ignoring case:
// frmMain.find<Label>("LBLINFO"), frmMain.findControl("lblVMU", 3).
// Tests use a MemoryTerminal, a ManualClock and app.runUntilIdle().
#include "forms/Application.h"
#include "forms/CommandButton.h"
#include "forms/Control.h"
#include "forms/DirList.h"
#include "forms/DriveList.h"
#include "forms/FileList.h"
#include "forms/Form.h"
#include "forms/Frame.h"
#include "forms/Geometry.h"
#include "forms/Label.h"
#include "forms/ListBox.h"
#include "forms/ListControl.h"
#include "forms/ManualClock.h"
#include "forms/Menu.h"
#include "forms/MessageBox.h"
#include "forms/TextBox.h"
#include "forms/Timer.h"
