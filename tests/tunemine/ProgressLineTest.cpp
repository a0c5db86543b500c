/*
 * Checks the progress text and the rules for when it is drawn, with string streams as the console
 * and a clock that moves only when it is read. On a terminal the line is redrawn in place after
 * enough time has passed, while plain output gets just the final state. In both cases finish()
 * comes last and makes sure the end state is shown once.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "tunemine/ProgressLine.h"

namespace melotar {
namespace {

using namespace std::chrono_literals;

// Time that depends on the number of reads alone, so redraw counts don't vary with the speed of
// the machine. With a step of zero, time stands still.
struct VirtualClock {
  std::chrono::steady_clock::time_point now{};
  std::chrono::milliseconds stepPerRead{0};
  int reads = 0;
  SteadyClock function() {
    // The function holds a pointer to this clock, so the clock must outlive the ProgressLine that
    // uses it.
    return [this] {
      ++reads;
      now += stepPerRead;
      return now;
    };
  }
};

TEST(ProgressText, EveryNumberStandsBetweenBlanks) {
  EXPECT_EQ(ProgressText({3, 120, 1}, 5000), "Virtual line: 3  byte 120 of 5000 - Songs found: 1 ");
  EXPECT_EQ(ProgressText({1, 0, 0}, 7), "Virtual line: 1  byte 0 of 7 - Songs found: 0 ");
  // Values above the 32-bit range must come out whole.
  EXPECT_EQ(ProgressText({3000000000, 5000000000, 40000}, 6000000000),
            "Virtual line: 3000000000  byte 5000000000 of 6000000000 - Songs found: 40000 ");
}

TEST(ProgressLine, RedrawsAFewTimesASecondAndEndsOnTheEndState) {
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out, {.terminal = true, .echoAnswers = false});
  VirtualClock clock;
  clock.stepPerRead = 100ms;  // the clock moves on 100 ms between reads
  ProgressLine progress(console, 1, 1000005, clock.function());
  constexpr int kLines = 100000;
  for (int line = 1; line <= kLines; ++line) {
    progress.lineStarted({line, static_cast<std::uint64_t>(line) * 10, line / 1000});
  }
  // The clock is read every 512 lines, and a redraw needs 250 ms.
  EXPECT_LE(clock.reads, kLines / 512 + 2);
  EXPECT_GE(progress.redrawCount(), 2);
  // At 100 ms per read, 250 ms have passed only at the third read after a redraw. The bound of one
  // redraw in two reads leaves some room.
  EXPECT_LE(progress.redrawCount(), clock.reads / 2 + 1);
  const int beforeFinish = progress.redrawCount();
  // The last line opens song 101 and ends the file.
  progress.finish({kLines, 1000005, 101});
  EXPECT_EQ(progress.redrawCount(), beforeFinish + 1);
  const std::string text = out.str();
  const std::string last = "\rVirtual line: 100000  byte 1000005 of 1000005 - Songs found: 101 ";
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  // The first line is shown at once.
  EXPECT_EQ(text.find("\rVirtual line: 1  byte 10 of"), 0u);
}

// The clock stands still, so the second line is held back and finish() has to draw it. A repeated
// finish() with the same state adds nothing.
TEST(ProgressLine, FinishDoesNotRepeatAStateAlreadyShown) {
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out, {.terminal = true, .echoAnswers = false});
  VirtualClock clock;
  ProgressLine progress(console, 1, 50, clock.function());
  progress.lineStarted({1, 0, 0});
  progress.lineStarted({2, 50, 0});  // within the same 250 ms: not drawn yet
  EXPECT_EQ(progress.redrawCount(), 1);
  progress.finish({2, 50, 0});
  EXPECT_EQ(progress.redrawCount(), 2);
  progress.finish({2, 50, 0});
  EXPECT_EQ(progress.redrawCount(), 2);
  EXPECT_EQ(out.str(),
            "\rVirtual line: 1  byte 0 of 50 - Songs found: 0 \rVirtual line: 2  byte 50 of 50 - Songs found: 0 ");
}

// The one-second steps would permit redraws if the clock were consulted, but without a terminal it
// is not read at all. The text also has no leading CR, since there is nothing to overwrite.
TEST(ProgressLine, PlainOutputShowsOnlyTheFinalState) {
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out, {.terminal = false, .echoAnswers = true});
  VirtualClock clock;
  clock.stepPerRead = 1s;
  ProgressLine progress(console, 1, 300, clock.function());
  for (int line = 1; line <= 3000; ++line) progress.lineStarted({line, static_cast<std::uint64_t>(line) / 10, 2});
  progress.finish({3000, 300, 2});
  EXPECT_EQ(out.str(), "Virtual line: 3000  byte 300 of 300 - Songs found: 2 ");
  EXPECT_EQ(clock.reads, 0);
}

}  // namespace
}  // namespace melotar
