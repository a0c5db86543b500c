/*
 * Builds the form with one label per bar and keeps each bar's state in that label's tag, so there
 * is no separate model to keep in step. A strike copies the tags into a VmuBuffers, has
 * StrikeVmuBuffers change them and writes each result back as tag and caption, while clearing
 * empties both. BuildFrmVmu has to come first, since the other two return at once while the form
 * pointer is null.
 */
#include "notedesk/frmVmu.h"

#include "forms/Forms.h"

namespace melotar::notedesk {

using namespace melotar::forms;

FrmVmu BuildFrmVmu(Application& app) {
  FrmVmu built;
  constexpr std::string_view kBarLabels = "ABCDEFG012456789";
  Form& frmVmu = app.addForm("frmVmu");
  frmVmu.setCaption("VMU");
  frmVmu.setRect({0, 62, 10, 18});
  frmVmu.setBorderStyle(kBorderFixedSingle);
  frmVmu.setMinButton(true);
  frmVmu.setColors({0, 7});

  Label& lblTitle2 = frmVmu.add<Label>("lblTitle2", {0, 0, 1, 16});
  lblTitle2.setCaption(std::string(kBarLabels));
  lblTitle2.setTabIndex(1);
  for (int bar = 0; bar < kVmuBars; ++bar) {
    // The bar index is also the column, so bar 7 stands at the "0" of kBarLabels and bar 10 at the
    // "4", there being no 3.
    Label& lblVMU = frmVmu.add<Label>("lblVMU", {1, bar, 3, 1}, bar);
    lblVMU.setTabIndex(2 + bar);
    built.lblVMU[static_cast<std::size_t>(bar)] = &lblVMU;
  }
  Label& lblTitle = frmVmu.add<Label>("lblTitle", {4, 0, 1, 16});
  lblTitle.setCaption(std::string(kBarLabels));
  lblTitle.setTabIndex(0);
  Frame& frameTime = frmVmu.add<Frame>("frameTime", {5, 0, 3, 16});
  frameTime.setCaption("Time");
  frameTime.setTabIndex(18);
  Label& lblTime = frmVmu.addIn<Label>(frameTime, "lblTime", {0, 0, 1, 14});
  lblTime.setTabIndex(19);

  // The pointers are captured by copy, because the handler outlives the local they come from.
  frmVmu.onLoad = [bars = built.lblVMU] {
    for (Label* lblVMU : bars) lblVMU->setTag("");
  };
  built.form = &frmVmu;
  built.lblTime = &lblTime;
  return built;
}

void ClearVmu(Application& app, const FrmVmu& vmu) {
  if (vmu.form == nullptr) return;
  app.beginUpdate();
  for (Label* lblVMU : vmu.lblVMU) {
    lblVMU->setTag("");
    lblVMU->setCaption("");
  }
  app.endUpdate();
}

void VmuStriker::strike(std::string_view value) {
  if (vmu_.form == nullptr) return;
  const auto& bars = vmu_.lblVMU;
  VmuBuffers buffers;
  for (std::size_t bar = 0; bar < bars.size(); ++bar) buffers[bar] = bars[bar]->tag();
  StrikeVmuBuffers(buffers, value);
  // The sixteen captions change together: present once, not once per bar.
  app_.beginUpdate();
  for (std::size_t bar = 0; bar < bars.size(); ++bar) {
    bars[bar]->setTag(buffers[bar]);
    bars[bar]->setCaption(buffers[bar]);
  }
  app_.endUpdate();
}

}  // namespace melotar::notedesk
