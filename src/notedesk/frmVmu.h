#pragma once
// frmVmu, the note display: one bar per note name and drum digit that jumps
// to full height when the line player strikes it and falls one block with
// every later strike, and the time of day below the bars.
#include <array>
#include <string_view>

#include "music/LinePlayer.h"
#include "notedesk/VmuLevels.h"

namespace melotar::forms {
class Application;
class Form;
class Label;
}  // namespace melotar::forms

namespace melotar::notedesk {

// Adds frmVmu (hidden; frmMain shows it when it loads).
// The form and the controls the program writes to, as built.
struct FrmVmu {
  forms::Form* form = nullptr;
  std::array<forms::Label*, kVmuBars> lblVMU{};
  forms::Label* lblTime = nullptr;
};
FrmVmu BuildFrmVmu(forms::Application& app);

// Every bar of frmVmu empty at once, as when a song is stopped.
void ClearVmu(forms::Application& app, const FrmVmu& vmu);

// strike on frmVmu: the bars' buffers live in their labels' tags; each
// caption is set to its buffer.
class VmuStriker : public NoteStriker {
 public:
  VmuStriker(forms::Application& app, const FrmVmu& vmu) : app_(app), vmu_(vmu) {}
  void strike(std::string_view value) override;

 private:
  forms::Application& app_;
  const FrmVmu& vmu_;
};

}  // namespace melotar::notedesk
