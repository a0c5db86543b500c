#pragma once
// A frame: a single border with its caption in the top row, holding other
// controls, whose rectangles are relative to the inside of the border. It
// never takes the focus; its access letter moves the focus to its first
// control.
#include "forms/Control.h"

namespace melotar::forms {

class Frame : public Control {
 public:
  using Control::Control;

  // The inside of the border in the form's client coordinates.
  Rect insideRect() const;
  void draw(Painter& painter) const override;
  bool holdsControls() const override { return true; }
  AccessLetterAction accessLetterAction() const override { return AccessLetterAction::FocusInside; }
};

}  // namespace melotar::forms
