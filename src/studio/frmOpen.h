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

}  // namespace melotar::studio
