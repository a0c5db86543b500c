/*
 * Builds the about box, two labels above an Ok button, once; the button only hides the form, which
 * the main form's Help menu shows.
 */
#include "notedesk/frmAbout.h"

#include "forms/Forms.h"

namespace melotar::notedesk {

using namespace melotar::forms;

Form& BuildFrmAbout(Application& app) {
  Form& frmAbout = app.addForm("frmAbout");
  frmAbout.setCaption("About");
  frmAbout.setRect({5, 20, 12, 39});
  frmAbout.setBorderStyle(kBorderSizableToolWindow);
  frmAbout.setMinButton(false);
  frmAbout.setColors({0, 7});

  Label& label1 = frmAbout.add<Label>("Label1", {1, 2, 1, 10});
  label1.setCaption("Notedesk");
  label1.setTabIndex(0);

  Label& label2 = frmAbout.add<Label>("Label2", {3, 2, 3, 33});
  // These 87 characters need all three of the label's 33-column rows.
  label2.setCaption("Notedesk, a player for the music of ZZT, was written by the Melotar developers in 2026.");
  label2.setTabIndex(1);

  CommandButton& cmdOk = frmAbout.add<CommandButton>("cmdOk", {7, 23, 3, 13});
  cmdOk.setCaption("&Ok");
  cmdOk.setTabIndex(2);
  // The captured reference outlives this function because it names the form addForm returned, not
  // a local.
  cmdOk.onClick = [&frmAbout] { frmAbout.hide(); };
  return frmAbout;
}

}  // namespace melotar::notedesk
