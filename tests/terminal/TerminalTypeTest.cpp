// What the terminfo database says about a terminal type: whether a
// full-screen program may take it, whether leaving needs a clear, colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TempDirectory.h"
#include "terminal/TerminalType.h"

namespace melotar {
namespace {

TEST(TerminalTypeTest, TypesOfTheDatabase) {
  const struct {
    const char* term;
    bool known;
    bool cursorAddressing;
    bool alternateScreen;
    int colours;
  } cases[] = {
      {"xterm-256color", true, true, true, 256},
      {"linux", true, true, false, 8},
      {"vt100", true, true, false, 0},
      {"dumb", true, false, false, 0},
      {"no-such-terminal-type", false, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    // An unknown type must also leave the other traits at false and 0, as the last row expects.
    const TerminalTraits traits = TerminalTraitsOf(c.term);
    EXPECT_EQ(traits.known, c.known);
    EXPECT_EQ(traits.cursorAddressing, c.cursorAddressing);
    EXPECT_EQ(traits.alternateScreen, c.alternateScreen);
    EXPECT_EQ(traits.colours, c.colours);
  }
}

TEST(TerminalTypeTest, AHardcopyTerminalCannotPlaceTheCursorEvenWithCup) {
  if (std::system("command -v tic >/dev/null 2>&1") != 0) GTEST_SKIP() << "tic is not installed";
  testing::TempDirectory dir;
  const auto source = dir.path() / "printer.ti";
  // The entry has cursor addressing (cup) but is also marked hardcopy (hc), and the latter must
  // win.
  testing::writeFile(source, "melotar-printer|a printing terminal, hc, cols#80, cup=\\E[%i%p1%d;%p2%dH,\n");
  // The -o option puts the compiled entry into the temporary directory, so the user's own terminfo
  // database is not touched.
  const std::string compile = "tic -o '" + dir.path().string() + "' '" + source.string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(compile.c_str()), 0);
  ::setenv("TERMINFO", dir.path().c_str(), 1);
  // The lookup has to happen while TERMINFO points at that directory; it is unset right after so
  // that later tests read the usual database.
  const TerminalTraits traits = TerminalTraitsOf("melotar-printer");
  ::unsetenv("TERMINFO");
  // Shows that the entry was found, so the false below comes from the hardcopy mark and not from a
  // failed lookup.
  EXPECT_TRUE(traits.known);
  EXPECT_FALSE(traits.cursorAddressing);
}

TEST(TerminalTypeTest, NoColorAsksForNoColourUnlessEmpty) {
  const struct {
    const char* value;  // nullptr: unset
    bool noColour;
  } cases[] = {{nullptr, false}, {"", false}, {"1", true}, {"no", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value) {
      ::setenv("NO_COLOR", c.value, 1);
    } else {
      ::unsetenv("NO_COLOR");
    }
    // The value is not interpreted: "no" turns colours off just as "1" does, while an empty value
    // counts as unset.
    EXPECT_EQ(NoColourRequested(), c.noColour);
  }
  ::unsetenv("NO_COLOR");
}

}  // namespace
}  // namespace melotar
