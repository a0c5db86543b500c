#pragma once
// A command button: a box with its caption centred (its access letter
// highlighted). Space, Enter, a mouse click or Alt+its letter press it (fire
// click). A default button is pressed by Enter wherever the focus stands on
// a control that does not use Enter itself; a cancel button by Esc.
#include "forms/Control.h"

namespace melotar::forms {

class CommandButton : public Control {
 public:
  using Control::Control;

  bool isDefault() const { return default_; }
  void setDefault(bool isDefault) { default_ = isDefault; }
  bool isCancel() const { return cancel_; }
  void setCancel(bool isCancel) { cancel_ = isCancel; }
  bool pressedByEnter() const override { return default_; }
  bool pressedByEsc() const override { return cancel_; }
  AccessLetterAction accessLetterAction() const override { return AccessLetterAction::Press; }

  bool takesFocus() const override { return true; }
  void draw(Painter& painter) const override;
  bool handleKey(const std::string& key) override;
  void handleMouse(int row, int col, bool doubleClick) override;

 private:
  bool default_ = false;
  bool cancel_ = false;
};

}  // namespace melotar::forms
