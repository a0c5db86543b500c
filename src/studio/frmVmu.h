#pragma once
// frmVmu, the note display: one bar per note name and drum digit that jumps
// to full height when the line player strikes it and falls one block with
// every later strike, and the time of day below the bars.
#include <string_view>

#include "studio/LinePlayer.h"
#include "studio/VmuLevels.h"

namespace melotar::forms {
class Application;
class Form;
}  // namespace melotar::forms

namespace melotar::studio {

// Adds frmVmu (hidden; frmMain shows it when it loads).
forms::Form& BuildFrmVmu(forms::Application& app);

// strike on frmVmu: the bars' buffers live in their labels' tags, found by
// name ("LBLVMU" with an index) on the form named frmVmu; each caption is set
// to its buffer.
class VmuStriker : public NoteStriker {
 public:
  explicit VmuStriker(forms::Application& app) : app_(app) {}
  void strike(std::string_view value) override;

 private:
  forms::Application& app_;
};

}  // namespace melotar::studio
