/*
 * Checks the scripted terminal that other tests use in place of a real one. Keys, clicks and idle
 * polls are pushed into one queue, and readKey, waitKey and waitEvent take from it in order, each
 * treating idle polls and clicks in its own way. Running past the script ends in ScriptExhausted,
 * so a faulty loop fails instead of hanging.
 */
#include <gtest/gtest.h>

#include "terminal/Keys.h"
#include "terminal/MemoryTerminal.h"

namespace melotar {
namespace {

using namespace std::chrono_literals;

TEST(MemoryTerminal, KeysComeInScriptOrderAndReadKeyFindsNoneBetweenIdlePolls) {
  MemoryTerminal terminal;
  terminal.pushKey(keys::kUp);
  terminal.pushIdle(2);
  terminal.pushText("ab");
  terminal.pushKeys({keys::kEsc});
  EXPECT_EQ(terminal.readKey(), std::string(keys::kUp));
  EXPECT_EQ(terminal.readKey(), "");
  EXPECT_EQ(terminal.readKey(), "");
  EXPECT_EQ(terminal.readKey(), "a");
  EXPECT_EQ(terminal.waitKey(), "b");
  EXPECT_EQ(terminal.waitKey(), "\x1b");
  // The script is used up here, but a single poll is still below the idle limit and just finds no
  // key.
  EXPECT_EQ(terminal.readKey(), "");
  // Empty polls leave no entry in the record of keys.
  EXPECT_EQ(terminal.keysRead(), (std::vector<std::string>{std::string(keys::kUp), "a", "b", "\x1b"}));
}

TEST(MemoryTerminal, WaitKeyPassesOverIdlePollsAndClicksButThrowsAtTheEnd) {
  MemoryTerminal terminal;
  terminal.pushIdle(3);
  terminal.pushClick(2, 3);
  terminal.pushKey("x");
  EXPECT_EQ(terminal.waitKey(), "x");
  // The click was consumed on the way to "x", not kept for a later waitEvent.
  EXPECT_EQ(terminal.pendingEvents(), 0u);
  EXPECT_THROW(terminal.waitKey(), ScriptExhausted);
}

TEST(MemoryTerminal, WaitEventGivesClicksKeysAndTimeouts) {
  MemoryTerminal terminal;
  terminal.pushClick(4, 10, true);
  terminal.pushIdle();
  terminal.pushKey(keys::kEnter);
  auto click = terminal.waitEvent(100ms);
  ASSERT_TRUE(click.has_value());
  EXPECT_EQ(click->kind, InputEvent::Kind::Mouse);
  EXPECT_EQ(click->mouse.row, 4);
  EXPECT_EQ(click->mouse.col, 10);
  EXPECT_TRUE(click->mouse.doubleClick);
  EXPECT_FALSE(terminal.waitEvent(250ms).has_value());
  auto key = terminal.waitEvent(100ms);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->kind, InputEvent::Kind::Key);
  EXPECT_EQ(key->key, "\r");
  EXPECT_FALSE(terminal.waitEvent(50ms).has_value());
  // Only waits that timed out count: 250 ms for the idle poll and 50 ms at the end of the script.
  // The two that returned an event add nothing.
  EXPECT_EQ(terminal.waitedTime(), 300ms);
}

TEST(MemoryTerminal, PollingPastTheScriptFailsAfterTheIdleLimit) {
  MemoryTerminal terminal;
  terminal.setIdleLimit(5);
  terminal.pushKey("k");
  EXPECT_EQ(terminal.readKey(), "k");
  // With a limit of 5, five empty polls pass and the sixth throws.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(terminal.readKey(), "");
  EXPECT_THROW(terminal.readKey(), ScriptExhausted);

  MemoryTerminal events;
  // waitEvent counts against the same kind of limit as readKey.
  events.setIdleLimit(2);
  EXPECT_FALSE(events.waitEvent(10ms).has_value());
  EXPECT_FALSE(events.waitEvent(10ms).has_value());
  EXPECT_THROW(events.waitEvent(10ms), ScriptExhausted);

  MemoryTerminal unlimited;
  // Zero switches the limit off, so polling can go past the default count.
  unlimited.setIdleLimit(0);
  for (std::size_t i = 0; i < MemoryTerminal::kDefaultIdleLimit + 10; ++i) ASSERT_EQ(unlimited.readKey(), "");
}

TEST(MemoryTerminal, KeepsACopyOfTheScreenAsPresented) {
  MemoryTerminal terminal;
  EXPECT_EQ(terminal.presentCount(), 0u);
  EXPECT_EQ(terminal.presented().rowText(1), std::string(80, ' '));
  TextScreen screen;
  screen.setColor(14, 1);
  screen.print("shown");
  terminal.present(screen);
  screen.locate(1, 1);
  screen.print("later");  // drawn after the present: not shown yet
  EXPECT_EQ(terminal.presented().rowText(1).substr(0, 5), "shown");
  EXPECT_EQ(terminal.presented().cell(1, 1).fg, 14);
  terminal.present(screen);
  EXPECT_EQ(terminal.presented().rowText(1).substr(0, 5), "later");
  EXPECT_EQ(terminal.presentCount(), 2u);
}

}  // namespace
}  // namespace melotar
