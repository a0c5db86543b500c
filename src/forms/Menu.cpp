/*
 * Builds a form's menus, turns keys and clicks into an opened menu or a fired click, and draws the
 * bar with its drop-down. The form owns the menus and entries; the bar and its menus keep plain
 * pointers to them. activeMenu_ counts in menus_, hidden menus included, while activeItem_ counts
 * among the visible entries of the open menu, a list built afresh at each use. Keys and clicks end
 * in open, moveItem, choose or close, and close resets the state before a click handler runs.
 */
#include "forms/Menu.h"

#include <algorithm>
#include <cctype>

#include "common/AsciiText.h"
#include "forms/AccessKey.h"
#include "forms/Form.h"
#include "forms/Painter.h"
#include "forms/TextLayout.h"
#include "terminal/Keys.h"

namespace melotar::forms {

namespace {

// Entry indexes, such as activeItem_ and the argument of choose, refer to this filtered list, so
// they must not be used on Menu::items().
std::vector<MenuItem*> shownItems(const Menu& menu) {
  std::vector<MenuItem*> shown;
  for (MenuItem* item : menu.items()) {
    if (item->visible()) shown.push_back(item);
  }
  return shown;
}

bool selectable(const MenuItem& item) { return !item.isSeparator() && item.enabled(); }

// Backgrounds stop at 7, so 14 on 1 turns into 1 on 6.
ColorPair reversed(ColorPair colors) { return {colors.background, colors.foreground % 8}; }

}  // namespace

MenuItem& Menu::addItem(std::string name, std::string caption) {
  auto item = std::make_unique<MenuItem>(form(), std::move(name), kNoIndex);
  MenuItem& ref = *item;
  // The move hands over ownership but leaves the object where it is, so ref and the pointer stored
  // in items_ remain valid while the form keeps the control.
  form().adopt(std::move(item), {}, nullptr);
  ref.setCaption(std::move(caption));
  items_.push_back(&ref);
  return ref;
}

Menu& MenuBar::addMenu(std::string name, std::string caption) {
  auto menu = std::make_unique<Menu>(form_, std::move(name), kNoIndex);
  Menu& ref = *menu;
  form_.adopt(std::move(menu), {}, nullptr);
  ref.setCaption(std::move(caption));
  menus_.push_back(&ref);
  return ref;
}

// The client area begins just below the bar, so the bar is the row above it.
int MenuBar::row() const { return form_.clientRect().top - 1; }

// Titles start two columns inside the border, two blanks apart.
int MenuBar::titleColumn(int menu) const {
  int col = form_.clientRect().left + 1;
  for (int i = 0; i < menu && i < static_cast<int>(menus_.size()); ++i) {
    // Hidden menus take no room. With the client area at column 1, a first title of 4 characters
    // stands at column 2 and the next at 2 + 4 + 2 = 8.
    if (!menus_[static_cast<std::size_t>(i)]->visible()) continue;
    col += static_cast<int>(shownCaption(menus_[static_cast<std::size_t>(i)]->caption()).size()) + 2;
  }
  return col;
}

Rect MenuBar::dropDownRect() const {
  // The default Rect is one cell at the top left, not an empty area, so draw and handleMouse test
  // dropped_ before they use this.
  if (activeMenu_ < 0) return {};
  const auto items = shownItems(*menus_[static_cast<std::size_t>(activeMenu_)]);
  int widest = 0;
  for (const MenuItem* item : items) widest = std::max(widest, static_cast<int>(shownCaption(item->caption()).size()));
  // Two more rows for the border, and four more columns for the border and a blank on both sides
  // of the widest caption.
  Rect rect{row() + 1, titleColumn(activeMenu_) - 1, static_cast<int>(items.size()) + 2, widest + 4};
  // Shifts the box left to stay on screen: 12 columns wide at column 73 moves to 68. A box wider
  // than the screen starts at 0.
  rect.left = std::max(0, std::min(rect.left, TextScreen::kCols - rect.width));
  return rect;
}

int MenuBar::firstSelectable(int from, int step) const {
  const auto items = shownItems(*menus_[static_cast<std::size_t>(activeMenu_)]);
  const int count = static_cast<int>(items.size());
  for (int k = 0; k < count; ++k) {
    // The remainder of a negative number is negative in C++, hence the second one: from -1 with 4
    // entries gives -1, then 3, the last entry. The loop tries each entry once and wraps at both
    // ends; -1 means none can be chosen.
    const int i = ((from + step * k) % count + count) % count;
    if (selectable(*items[static_cast<std::size_t>(i)])) return i;
  }
  return -1;
}

void MenuBar::open(int menu, bool dropDown) {
  if (menu < 0 || menu >= static_cast<int>(menus_.size())) return;
  activeMenu_ = menu;
  dropMode_ = dropDown;
  // dropMode_ keeps what was asked for and dropped_ what can be shown, so the two differ on a menu
  // without visible entries.
  dropped_ = dropDown && !shownItems(*menus_[static_cast<std::size_t>(menu)]).empty();
  activeItem_ = dropped_ ? firstSelectable(0, 1) : -1;
  form_.refresh();
}

void MenuBar::close() {
  // Callers may close a bar that is not open; this spares the redraw.
  if (activeMenu_ < 0) return;
  activeMenu_ = -1;
  activeItem_ = -1;
  dropped_ = false;
  dropMode_ = false;
  form_.refresh();
}

void MenuBar::choose(int item) {
  const auto items = shownItems(*menus_[static_cast<std::size_t>(activeMenu_)]);
  // Clicks on the top or bottom border arrive as -1 or the entry count and end here, leaving the
  // menu open.
  if (item < 0 || item >= static_cast<int>(items.size())) return;
  MenuItem* chosen = items[static_cast<std::size_t>(item)];
  if (!selectable(*chosen)) return;
  // Closing first lets the handler run with the bar already inactive. The entry must be looked up
  // before this, because close() sets activeMenu_ to -1.
  close();
  chosen->click();
}

void MenuBar::moveItem(int step) {
  // The step is also the search direction, so separators and disabled entries are skipped the way
  // the user is moving. Down from the last of 4 entries starts at 4, which wraps to 0.
  const int next = firstSelectable(activeItem_ < 0 ? 0 : activeItem_ + step, step);
  if (next >= 0) activeItem_ = next;
  form_.refresh();
}

// A menu without entries is chosen itself: the bar closes and its click runs.
bool MenuBar::openByLetter(char letter) {
  for (std::size_t i = 0; i < menus_.size(); ++i) {
    Menu* menu = menus_[i];
    // Hidden and disabled menus are passed over, so a later menu with the same letter can answer;
    // among usable ones the first wins.
    if (!menu->visible() || !menu->enabled() || menu->accessLetter() != letter) continue;
    if (shownItems(*menu).empty()) {
      close();
      menu->click();
    } else {
      open(static_cast<int>(i), true);
    }
    return true;
  }
  return false;
}

// Needs an active bar, as activeMenu_ is used as an index. All paths return true, so even a key
// that does nothing here counts as used.
bool MenuBar::handleKey(const std::string& key) {
  const int count = static_cast<int>(menus_.size());
  auto neighbour = [&](int step) {
    int i = activeMenu_;
    for (int k = 0; k < count; ++k) {
      i = ((i + step) % count + count) % count;
      // Disabled menus are not skipped, unlike hidden ones. When no other menu is visible the
      // search comes back to the current one.
      if (menus_[static_cast<std::size_t>(i)]->visible()) return i;
    }
    return activeMenu_;
  };
  std::optional<char> letter = keys::altLetter(key);
  // The cast matters: std::isalnum is undefined for negative char values, which bytes above 127
  // can be.
  const bool plainLetter = key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]));
  if (plainLetter) letter = asciiUpper(key[0]);

  if (key == keys::kEsc || key == keys::kF10) {
    close();
  } else if (key == keys::kLeft || key == keys::kRight) {
    open(neighbour(key == keys::kLeft ? -1 : 1), dropMode_);
  } else if (!dropped_) {
    if (key == keys::kEnter || key == keys::kDown) {
      Menu* menu = menus_[static_cast<std::size_t>(activeMenu_)];
      if (shownItems(*menu).empty()) {
        close();
        menu->click();
      } else {
        open(activeMenu_, true);
      }
    } else if (letter) {
      openByLetter(*letter);
    }
  } else if (key == keys::kUp || key == keys::kDown) {
    moveItem(key == keys::kUp ? -1 : 1);
  } else if (key == keys::kEnter) {
    choose(activeItem_);
  } else if (letter) {
    // Entries of the open menu come first, for plain and Alt letters alike.
    const auto items = shownItems(*menus_[static_cast<std::size_t>(activeMenu_)]);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (selectable(*items[i]) && items[i]->accessLetter() == *letter) {
        choose(static_cast<int>(i));
        return true;
      }
    }
    // An Alt letter that fits no entry may switch to another menu; a plain one is dropped.
    if (!plainLetter) openByLetter(*letter);
  }
  return true;
}

bool MenuBar::handleMouse(int screenRow, int screenCol) {
  if (dropped_) {
    const Rect drop = dropDownRect();
    if (drop.contains(screenRow, screenCol)) {
      // The top border is row 0 of the box: with the box at row 2, a click on row 3 chooses entry
      // 0.
      choose(screenRow - drop.top - 1);
      return true;
    }
  }
  const Rect outer = form_.rect();
  if (screenRow != row() || screenCol < outer.left || screenCol >= outer.right()) return false;
  for (std::size_t i = 0; i < menus_.size(); ++i) {
    Menu* menu = menus_[i];
    if (!menu->visible()) continue;
    const int col = titleColumn(static_cast<int>(i));
    const int width = static_cast<int>(shownCaption(menu->caption()).size());
    // The blank on either side belongs to the title, matching the cells draw highlights: a
    // 4-character title at column 8 takes 7 to 12, and the next one begins at 13.
    if (screenCol < col - 1 || screenCol > col + width) continue;
    if (!menu->enabled()) return true;
    if (activeMenu_ == static_cast<int>(i) && dropped_) {
      close();
    } else if (shownItems(*menu).empty()) {
      close();
      menu->click();
    } else {
      open(static_cast<int>(i), true);
    }
    return true;
  }
  // A click on the bar beside the titles closes the open menu and still counts as used.
  close();
  return true;
}

void MenuBar::draw(Painter& screenPainter) const {
  const ColorPair colors = form_.colors();
  const Rect client = form_.clientRect();
  screenPainter.fill({row(), client.left, 1, client.width}, ' ', colors);
  for (std::size_t i = 0; i < menus_.size(); ++i) {
    const Menu* menu = menus_[i];
    if (!menu->visible()) continue;
    const int col = titleColumn(static_cast<int>(i));
    const bool highlighted = activeMenu_ == static_cast<int>(i);
    const ColorPair titleColors = highlighted ? reversed(colors) : colors;
    const int width = static_cast<int>(shownCaption(menu->caption()).size());
    screenPainter.fill({row(), col - 1, 1, width + 2}, ' ', titleColors);
    screenPainter.caption(row(), col, menu->caption(), titleColors, accentForeground(titleColors.foreground));
  }
  // The drop-down is drawn after the titles and, with dropped_ set, activeMenu_ is a valid index
  // below.
  if (!dropped_) return;
  const Rect drop = dropDownRect();
  screenPainter.fill(drop, ' ', colors);
  screenPainter.box(drop, LineStyle::Single, colors);
  const auto items = shownItems(*menus_[static_cast<std::size_t>(activeMenu_)]);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int r = drop.top + 1 + static_cast<int>(i);
    const MenuItem* item = items[i];
    if (item->isSeparator()) {
      // The tee pieces replace the border cells at both ends, so the line joins the box.
      screenPainter.put(r, drop.left, glyph::kTeeLeft, colors);
      for (int c = drop.left + 1; c < drop.right() - 1; ++c) screenPainter.put(r, c, glyph::kHorizontal, colors);
      screenPainter.put(r, drop.right() - 1, glyph::kTeeRight, colors);
      continue;
    }
    ColorPair itemColors = static_cast<int>(i) == activeItem_ ? reversed(colors) : colors;
    // Set after the highlight is picked, so it holds in either case; below, the access letter gets
    // this same colour and does not stand out.
    if (!item->enabled()) itemColors.foreground = 8;
    screenPainter.fill({r, drop.left + 1, 1, drop.width - 2}, ' ', itemColors);
    screenPainter.caption(r, drop.left + 2, item->caption(), itemColors,
                          item->enabled() ? accentForeground(itemColors.foreground) : itemColors.foreground);
  }
}

}  // namespace melotar::forms
