/*
 * Lays out the note display and moves its bars. The builder places one single-column label per
 * bar, all under one name with an index, between two identical rows of bar names, and empties
 * their tags on load. The striker holds no bar state itself: it reads the tags into local buffers,
 * has StrikeVmuBuffers change them, and writes them back as tags and captions. Successive strikes
 * therefore build on each other only through the form.
 */
#include "studio/frmVmu.h"

#include "forms/Forms.h"

namespace melotar::studio {

using namespace melotar::forms;

Form& BuildFrmVmu(Application& app) {
  // A character's position is its bar's index and column: C stands over bar 2 and, as there is no
  // 3, the digit 4 over bar 10.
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
    Label& lblVMU = frmVmu.add<Label>("lblVMU", {1, bar, 3, 1}, bar);
    lblVMU.setTabIndex(2 + bar);
  }
  Label& lblTitle = frmVmu.add<Label>("lblTitle", {4, 0, 1, 16});
  lblTitle.setCaption(std::string(kBarLabels));
  lblTitle.setTabIndex(0);
  Frame& frameTime = frmVmu.add<Frame>("frameTime", {5, 0, 3, 16});
  frameTime.setCaption("Time");
  frameTime.setTabIndex(18);
  Label& lblTime = frmVmu.addIn<Label>(frameTime, "lblTime", {0, 0, 1, 14});
  lblTime.setTabIndex(19);

  frmVmu.onLoad = [&frmVmu] {
    for (int bar = 0; bar < kVmuBars; ++bar) frmVmu.findControl("lblVMU", bar)->setTag("");
  };
  return frmVmu;
}

void VmuStriker::strike(std::string_view value) {
  Form* frmVmu = app_.findForm("frmVmu");
  if (frmVmu == nullptr) return;
  std::array<Control*, kVmuBars> bars{};
  VmuBuffers buffers;
  for (int bar = 0; bar < kVmuBars; ++bar) {
    bars[static_cast<std::size_t>(bar)] = frmVmu->findControl("LBLVMU", bar);
    // All bars are looked up before one is written, so a missing label leaves the display as it
    // was.
    if (bars[static_cast<std::size_t>(bar)] == nullptr) return;
    buffers[static_cast<std::size_t>(bar)] = bars[static_cast<std::size_t>(bar)]->tag();
  }
  StrikeVmuBuffers(buffers, value);
  // The sixteen captions change together: present once, not once per bar.
  app_.beginUpdate();
  for (int bar = 0; bar < kVmuBars; ++bar) {
    Control& label = *bars[static_cast<std::size_t>(bar)];
    label.setTag(buffers[static_cast<std::size_t>(bar)]);
    label.setCaption(buffers[static_cast<std::size_t>(bar)]);
  }
  app_.endUpdate();
}

}  // namespace melotar::studio
