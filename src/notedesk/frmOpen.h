#pragma once
// frmOpen, "Open File...": drive, directory and file lists; OK leaves the
// chosen path in the hand-off file, Cancel leaves nothing.
namespace melotar::forms {
class Application;
class DirList;
class FileList;
class Form;
}  // namespace melotar::forms

namespace melotar::notedesk {

class HandOffPlace;

// The form and the lists that are read again before each showing, as built.
struct FrmOpen {
  forms::Form* form = nullptr;
  forms::DirList* dirMain = nullptr;
  forms::FileList* fileMain = nullptr;
};
FrmOpen BuildFrmOpen(forms::Application& app, HandOffPlace& handOff);

// Shows frmOpen modally, its directory and file lists read again first: a
// file added or removed since the last showing is listed as it is now, and
// the drive, the directory and the file selected (by name, while it exists)
// stay.
void ShowFrmOpen(const FrmOpen& frmOpen);

}  // namespace melotar::notedesk
