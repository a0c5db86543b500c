#include "notedesk/frmOpen.h"

#include "common/RunTimeError.h"
#include "forms/Forms.h"
#include "notedesk/HandOffFile.h"

namespace melotar::notedesk {

using namespace melotar::forms;

namespace {

// The path chosen: the directory list's path, one "/", the name in lblFile
// as it stands (no extension added, no check that the file exists).
std::string chosenPath(const DirList& dirMain, const Label& lblFile) {
  return dirMain.path() + "/" + lblFile.caption();
}

void confirm(Application& app, Form& frmOpen, const DirList& dirMain, const Label& lblFile, HandOffPlace& handOff) {
  // Nothing is handed over then, so the main form loads nothing; say why.
  try {
    handOff.write(chosenPath(dirMain, lblFile));
  } catch (const HandOffInTheWay& inTheWay) {
    messageBox(app, inTheWay.what());
  } catch (const RunTimeError& error) {
    messageBox(app, "Error in program!\rThe hand-off file cannot be written: " + std::string(error.what()));
  }
  frmOpen.hide();
}

}  // namespace

FrmOpen BuildFrmOpen(Application& app, HandOffPlace& handOff) {
  Form& frmOpen = app.addForm("frmOpen");
  frmOpen.setCaption("Open File...");
  frmOpen.setRect({4, 23, 17, 37});
  frmOpen.setBorderStyle(kBorderFixedSingle);
  frmOpen.setMinButton(false);
  frmOpen.setColors({0, 7});

  Label& lblDrive = frmOpen.add<Label>("lblDrive", {0, 0, 1, 7});
  lblDrive.setCaption("D&rive:");
  lblDrive.setTabIndex(0);
  DriveList& driveMain = frmOpen.add<DriveList>("driveMain", {0, 7, 1, 17});
  driveMain.setTabIndex(1);
  Label& lblFile = frmOpen.add<Label>("lblFile", {1, 0, 1, 35});
  lblFile.setUseMnemonic(false);  // a file name shows an "&" as it is
  lblFile.setShowsFileName(true);
  lblFile.setTabIndex(8);
  Label& lblDirectory = frmOpen.add<Label>("lblDirectory", {2, 1, 1, 10});
  lblDirectory.setCaption("&Directory:");
  lblDirectory.setTabIndex(2);
  Label& label1 = frmOpen.add<Label>("Label1", {2, 19, 1, 5});
  label1.setCaption("&File:");
  label1.setTabIndex(4);
  DirList& dirMain = frmOpen.add<DirList>("dirMain", {3, 0, 9, 17});
  dirMain.setTabIndex(3);
  FileList& fileMain = frmOpen.add<FileList>("fileMain", {3, 18, 9, 17});
  fileMain.setTabIndex(5);
  // Worlds, saved games and ZIP archives of worlds open as collections too.
  fileMain.setPattern("*.TUN;*.ZZT;*.SZT;*.SAV;*.ZIP");
  CommandButton& cmdOk = frmOpen.add<CommandButton>("cmdOk", {12, 4, 3, 10});
  cmdOk.setCaption("&Ok");
  cmdOk.setTabIndex(6);
  CommandButton& cmdCancel = frmOpen.add<CommandButton>("cmdCancel", {12, 21, 3, 10});
  cmdCancel.setCaption("&Cancel");
  cmdCancel.setTabIndex(7);
  cmdCancel.setCancel(true);

  frmOpen.onLoad = [&fileMain] {
    // A directory without TUN files has no entry 0: nothing is selected then.
    if (fileMain.listCount() > 0) fileMain.setSelectedIndex(0);
  };
  driveMain.onChange = [&driveMain, &dirMain] { dirMain.setPath(driveMain.drive()); };
  dirMain.onChange = [&dirMain, &fileMain] { fileMain.setPath(dirMain.path()); };
  fileMain.onPathChange = [&lblFile] { lblFile.setCaption(""); };
  fileMain.onClick = [&fileMain, &lblFile] {
    if (fileMain.selectedIndex() < 0) return;
    lblFile.setCaption(fileMain.list(fileMain.selectedIndex()));
  };
  fileMain.onDoubleClick = [&cmdOk] { cmdOk.click(); };
  cmdOk.onClick = [&app, &frmOpen, &dirMain, &lblFile, &handOff] { confirm(app, frmOpen, dirMain, lblFile, handOff); };
  cmdCancel.onClick = [&frmOpen] { frmOpen.hide(); };
  return FrmOpen{&frmOpen, &dirMain, &fileMain};
}

void ShowFrmOpen(const FrmOpen& frmOpen) {
  frmOpen.dirMain->refreshEntries();
  frmOpen.fileMain->refreshEntries();
  frmOpen.form->showModal();
}

}  // namespace melotar::notedesk
