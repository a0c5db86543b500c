// Double-click timing: a second click on the same cell within 400 ms.
#include <gtest/gtest.h>

#include <vector>

#include "terminal/DoubleClick.h"

namespace melotar {
namespace {

using namespace std::chrono_literals;

struct Click {
  int row;
  int col;
  std::chrono::milliseconds atMs;
  bool expectDouble;
};

TEST(DoubleClick, PairsOfClicks) {
  struct Case {
    const char* name;
    std::vector<Click> clicks;
  };
  const Case cases[] = {
      {"same cell at once", {{3, 4, 0ms, false}, {3, 4, 10ms, true}}},
      {"same cell at the window's end", {{3, 4, 0ms, false}, {3, 4, 400ms, true}}},
      {"same cell just after the window", {{3, 4, 0ms, false}, {3, 4, 401ms, false}}},
      {"other column", {{3, 4, 0ms, false}, {3, 5, 10ms, false}}},
      {"other row", {{3, 4, 0ms, false}, {4, 4, 10ms, false}}},
      // A third click starts a new pair, and a fourth completes it.
      {"four quick clicks", {{1, 1, 0ms, false}, {1, 1, 50ms, true}, {1, 1, 100ms, false}, {1, 1, 150ms, true}}},
      // A late second click is the first of a new pair.
      {"late then quick", {{1, 1, 0ms, false}, {1, 1, 500ms, false}, {1, 1, 600ms, true}}},
      // A click elsewhere replaces the first click of the pair.
      {"elsewhere then back", {{1, 1, 0ms, false}, {2, 2, 50ms, false}, {1, 1, 100ms, false}}},
  };
  const auto start = DoubleClickTimer::Clock::time_point{} + 1h;
  for (const Case& c : cases) {
    DoubleClickTimer timer;
    for (std::size_t i = 0; i < c.clicks.size(); ++i) {
      const Click& click = c.clicks[i];
      EXPECT_EQ(timer.click(click.row, click.col, start + click.atMs), click.expectDouble)
          << c.name << ", click " << i + 1;
    }
  }
}

TEST(DoubleClick, ResetForgetsTheFirstClick) {
  DoubleClickTimer timer;
  const auto start = DoubleClickTimer::Clock::time_point{} + 1h;
  EXPECT_FALSE(timer.click(5, 5, start));
  timer.reset();
  EXPECT_FALSE(timer.click(5, 5, start + 10ms));
  EXPECT_TRUE(timer.click(5, 5, start + 20ms));
}

}  // namespace
}  // namespace melotar
