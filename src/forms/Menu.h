#pragma once
// A form's menu bar: menus in one row below the title, each with entries,
// separators (caption "-") and access letters. F10 (or a lone Alt, when the
// terminal reports one) selects the first menu; Alt+letter opens a menu;
// Left/Right move between menus, Up/Down between entries; Enter or the
// access letter chooses an entry (fires its click); Esc closes the menu. A
// menu without entries fires its own click when chosen. The mouse opens a
// menu by its title and chooses an entry by a click.
#include <string>
#include <vector>

#include "forms/Control.h"

namespace melotar::forms {

class MenuItem : public Control {
 public:
  using Control::Control;
  bool isSeparator() const { return caption() == "-"; }
  void draw(Painter&) const override {}  // drawn by its menu bar
  bool hasArea() const override { return false; }
};

class Menu : public Control {
 public:
  using Control::Control;
  // Appends an entry ("-" for a separator line); it belongs to the form.
  MenuItem& addItem(std::string name, std::string caption);
  const std::vector<MenuItem*>& items() const { return items_; }
  void draw(Painter&) const override {}  // drawn by its menu bar
  bool hasArea() const override { return false; }

 private:
  std::vector<MenuItem*> items_;
};

class MenuBar {
 public:
  explicit MenuBar(Form& form) : form_(form) {}
  // Appends a menu to the bar; it belongs to the form.
  Menu& addMenu(std::string name, std::string caption);
  const std::vector<Menu*>& menus() const { return menus_; }

  // ---- engine side: the open menu, if any.
  bool active() const { return activeMenu_ >= 0; }
  int activeMenu() const { return activeMenu_; }  // -1 when closed
  bool droppedDown() const { return dropped_; }   // entries shown
  int activeItem() const { return activeItem_; }  // -1 when none
  void open(int menu, bool dropDown);
  void close();
  // A key while the bar is active; true when used.
  bool handleKey(const std::string& key);
  // Alt+letter: opens the menu with that access letter; false when none.
  bool openByLetter(char letter);
  // A click at 0-based screen cells; true when it hit the bar or the
  // open menu (an entry is chosen, a title opens), false elsewhere (the
  // caller closes the menu then).
  bool handleMouse(int row, int col);
  // Draws the bar row and, when dropped down, the open menu.
  void draw(Painter& screenPainter) const;
  // Screen column of menu i's title (0-based) and the drop-down's cells.
  int titleColumn(int menu) const;
  Rect dropDownRect() const;

 private:
  int row() const;
  void choose(int item);
  void moveItem(int step);
  int firstSelectable(int from, int step) const;

  Form& form_;
  std::vector<Menu*> menus_;
  int activeMenu_ = -1;
  int activeItem_ = -1;
  bool dropped_ = false;
  // Left/Right keep menus dropped down, also across a menu without entries.
  bool dropMode_ = false;
};

}  // namespace melotar::forms
