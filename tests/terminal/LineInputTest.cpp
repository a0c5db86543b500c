/*
 * Drives readLine with scripted keys and checks both the returned text and what the echo left on
 * the screen. Each test pushes its keys first, because the memory terminal cannot receive more
 * once readLine is running.
 */
#include <gtest/gtest.h>

#include "terminal/Keys.h"
#include "terminal/LineInput.h"
#include "terminal/MemoryTerminal.h"

namespace melotar {
namespace {

// rowText gives the full row padded with blanks, so the expected strings can leave the padding
// out.
std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

class LineInputTest : public ::testing::Test {
 protected:
  TextScreen screen;
  MemoryTerminal terminal;
};

TEST_F(LineInputTest, PromptAndEchoInTheColoursInForceThenTheNextRow) {
  screen.setColor(15, 7);
  screen.locate(14, 7);
  terminal.pushText("Hi there\r");
  EXPECT_EQ(readLine(screen, terminal, ": "), "Hi there");
  EXPECT_EQ(trimmed(screen.rowText(14)), "      : Hi there");
  // The prompt fills columns 7 and 8 and the text starts at 9, which puts the last letter of "Hi
  // there" at column 16.
  EXPECT_EQ(screen.cell(14, 7), (Cell{':', 15, 7, false}));
  EXPECT_EQ(screen.cell(14, 16), (Cell{'e', 15, 7, false}));
  EXPECT_EQ(screen.cursorRow(), 15);
  EXPECT_EQ(screen.cursorCol(), 1);
}

struct EditCase {
  const char* name;
  std::vector<std::string> keys;  // Enter is added
  std::string expected;
  // With a maximum of 2, "a" and "b" are kept, "c" and "d" are ignored, backspace takes "b" and
  // "e" fits again: "ae".
  std::size_t maxLength = 255;
};

TEST_F(LineInputTest, EditingKeys) {
  const EditCase cases[] = {
      {"backspace takes back the last character", {"a", "b", "c", "\b", "\b", "d"}, "ad"},
      {"backspace on an empty line keeps the prompt", {"\b", "\b", "x"}, "x"},
      {"escape takes back everything", {"a", "b", "\x1b", "c"}, "c"},
      {"extended and control keys are ignored",
       {"a", std::string(keys::kLeft), std::string(keys::kF1), std::string(keys::kDelete), "\x07", "\t", "\x7f", "b"},
       "ab"},
      {"CP437 bytes and blanks are typed", {"~", " ", "\x82", "\xe1"}, "~ \x82\xe1"},
      {"characters beyond the maximum are ignored", {"a", "b", "c", "d", "\b", "e"}, "ae", 2},
      {"nothing typed", {}, ""},
  };
  for (const auto& c : cases) {
    TextScreen fresh;
    MemoryTerminal script;
    for (const auto& key : c.keys) script.pushKey(key);
    script.pushKey(keys::kEnter);
    fresh.locate(3, 1);
    LineInputOptions options;
    options.maxLength = c.maxLength;
    EXPECT_EQ(readLine(fresh, script, "? ", options), c.expected) << c.name;
    // Both sides are trimmed because an empty result leaves the prompt's own trailing blank at the
    // end.
    EXPECT_EQ(trimmed(fresh.rowText(3)), trimmed("? " + c.expected)) << c.name;
  }
}

TEST_F(LineInputTest, BackspaceFindsCharactersThatWrappedToTheNextRow) {
  // The prompt takes columns 78 and 79 and "x" column 80, so "y" and "z" land on row 2 and both
  // backspaces must work from there.
  screen.locate(1, 78);
  terminal.pushText("xyz");
  terminal.pushKeys({keys::kBackspace, keys::kBackspace, keys::kEnter});
  EXPECT_EQ(readLine(screen, terminal, "> "), "x");
  // rowText counts from 0, so index 77 is column 78.
  EXPECT_EQ(screen.rowText(1).substr(77), "> x");
  EXPECT_EQ(trimmed(screen.rowText(2)), "");
}

TEST_F(LineInputTest, BackspaceFollowsTheEchoWhenItScrolledTheScreen) {
  screen.locate(1, 1);
  screen.print("top");
  // "a" and "b" fill columns 79 and 80 of the last row; "c" scrolls the screen, which moves them
  // to row 24. The backspaces remove "c" and "b", and "d" has to go to row 24, column 80, not to
  // the row where typing began.
  screen.locate(25, 79);
  terminal.pushText("abc");
  terminal.pushKeys({keys::kBackspace, keys::kBackspace, "d", keys::kEnter});
  LineInputOptions options;
  options.lineBreakAfter = false;
  EXPECT_EQ(readLine(screen, terminal, "", options), "ad");
  EXPECT_EQ(trimmed(screen.rowText(1)), "");  // scrolled once by "c"
  EXPECT_EQ(screen.rowText(24).substr(78), "ad");
  EXPECT_EQ(trimmed(screen.rowText(25)), "");
}

TEST_F(LineInputTest, ShowsTheEchoBeforeEveryKeyAndTheCursorOnlyWhileTyping) {
  screen.setCursorVisible(false);
  terminal.pushText("ok\r");
  EXPECT_EQ(readLine(screen, terminal, "Name: "), "ok");
  EXPECT_EQ(terminal.presentCount(), 4u);  // before each of three keys, then the result
  EXPECT_FALSE(screen.cursorVisible());
  EXPECT_EQ(trimmed(terminal.presented().rowText(1)), "Name: ok");

  TextScreen other;
  MemoryTerminal watcher;
  watcher.pushText("ab");
  watcher.pushKey(keys::kEnter);
  std::vector<std::string> seen;
  std::vector<bool> cursorShown;
  readLine(other, watcher, "", [&] {
    seen.push_back(trimmed(other.rowText(1)));
    cursorShown.push_back(other.cursorVisible());
  });
  // The callback runs before each of the three keys and once more after Enter, hence "ab" twice.
  EXPECT_EQ(seen, (std::vector<std::string>{"", "a", "ab", "ab"}));
  EXPECT_EQ(cursorShown, (std::vector<bool>{true, true, true, true}));
}

TEST_F(LineInputTest, AScriptWithoutEnterFailsInsteadOfHanging) {
  terminal.pushText("abc");
  EXPECT_THROW(readLine(screen, terminal, ": "), ScriptExhausted);
}

}  // namespace
}  // namespace melotar
