#pragma once
// A one-row drop-down of drives. There is one drive here, "/". Enter, Space,
// Down or a click opens the drop-down; choosing a drive there (Enter or a
// click) fires change, as does setDrive; Esc closes it.
#include <optional>
#include <string>

#include "forms/Control.h"

namespace melotar::forms {

class DriveList : public Control {
 public:
  DriveList(Form& form, std::string name, int index);

  static constexpr const char* kRootDrive = "/";

  const std::string& drive() const { return drive_; }
  // Accepts "/" (fires change); any other drive is RunTimeError 68
  // ("Device unavailable").
  void setDrive(const std::string& drive);
  std::string text() const override { return drive_; }
  bool droppedDown() const { return dropped_; }

  bool takesFocus() const override { return true; }
  char accessLetter() const override { return 0; }
  void draw(Painter& painter) const override;
  void drawOverlay(Painter& painter) const override;
  std::optional<Rect> overlayRect() const override;
  bool handleKey(const std::string& key) override;
  void handleMouse(int row, int col, bool doubleClick) override;
  void focusLost() override;

 private:
  void choose();
  std::string drive_ = kRootDrive;
  bool dropped_ = false;
};

}  // namespace melotar::forms
