#pragma once
// frmOpen, "Open File...": drive, directory and file lists; OK leaves the
// chosen path in the hand-off file, Cancel leaves nothing.
namespace melotar::forms {
class Application;
class Form;
}  // namespace melotar::forms

namespace melotar::studio {

class HandOffPlace;

forms::Form& BuildFrmOpen(forms::Application& app, HandOffPlace& handOff);

// Shows frmOpen modally, its directory and file lists read again first: a
// file added or removed since the last showing is listed as it is now, and
// the drive, the directory and the file selected (by name, while it exists)
// stay.
void ShowFrmOpen(forms::Application& app);

}  // namespace melotar::studio
