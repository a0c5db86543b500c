#pragma once
// frmAbout: the product title and a credit line; its one button hides it.
namespace melotar::forms {
class Application;
class Form;
}  // namespace melotar::forms

namespace melotar::notedesk {

forms::Form& BuildFrmAbout(forms::Application& app);

}  // namespace melotar::notedesk
