#pragma once
// frmOpen, "Open File...": drive, directory and file lists; OK leaves the
// chosen path in the hand-off file, Cancel leaves nothing.
#include <filesystem>

namespace melotar::forms {
class Application;
class Form;
}  // namespace melotar::forms

namespace melotar::studio {

forms::Form& BuildFrmOpen(forms::Application& app, const std::filesystem::path& handOffFile);

}  // namespace melotar::studio
