#pragma once
// A forms application on a MemoryTerminal with a hand-driven clock, and
// helpers to read back what the terminal was last shown.
#include <gtest/gtest.h>

#include <string>

#include "forms/Forms.h"
#include "terminal/Keys.h"
#include "terminal/MemoryTerminal.h"
#include "terminal/TextScreen.h"

namespace melotar::forms::testing {

class FormsTest : public ::testing::Test {
 protected:
  MemoryTerminal terminal;
  TextScreen screen;
  ManualClock clock;
  Application app{terminal, screen, clock.eventClock()};

  // A visible form at a fixed place with colours 0 on 7.
  Form& makeForm(const std::string& name, Rect rect, int borderStyle = kBorderFixedSingle) {
    Form& form = app.addForm(name);
    form.setCaption(name);
    form.setRect(rect);
    form.setBorderStyle(borderStyle);
    form.setColors({0, 7});
    return form;
  }

  // Text of the presented screen, 0-based row and column, `width` cells.
  std::string shown(int row, int col, int width) const {
    return terminal.presented().rowText(row + 1).substr(static_cast<std::size_t>(col), static_cast<std::size_t>(width));
  }
  const Cell& shownCell(int row, int col) const { return terminal.presented().cell(row + 1, col + 1); }

  void press(std::string_view key) {
    terminal.pushKey(key);
    app.runUntilIdle();
  }
  void click(int row, int col, bool doubleClick = false) {
    terminal.pushClick(row + 1, col + 1, doubleClick);
    app.runUntilIdle();
  }
};

}  // namespace melotar::forms::testing
