/*
 * Keeps the latest extraction state and redraws it on a fixed row, limited first by work done and
 * then by elapsed time. Each reported line replaces the stored state even when nothing is drawn,
 * and finish() uses that to decide whether the screen is already current.
 */
#include "tunemine/ProgressLine.h"

#include "common/NumberText.h"

namespace melotar {

namespace {

// Reading the clock for every virtual line would cost more than the line
// itself; it is read after this many lines or bytes instead.
constexpr std::int64_t kLinesPerClockRead = 512;
constexpr std::uint64_t kBytesPerClockRead = 1 << 20;

// 3 becomes " 3 ", with a blank on both sides.
std::string between(long long value) { return numberText(value) + " "; }

}  // namespace

std::string ProgressText(const ExtractionProgress& progress, std::uint64_t worldBytes) {
  return "Virtual line:" + between(progress.virtualLine) + " byte" +
         between(static_cast<long long>(progress.bytesRead)) + "of" + between(static_cast<long long>(worldBytes)) +
         "- Songs found:" + between(progress.songsFound);
}

ProgressLine::ProgressLine(Console& console, int row, std::uint64_t worldBytes, SteadyClock clock,
                           std::chrono::milliseconds redrawInterval)
    : console_(console), row_(row), worldBytes_(worldBytes), clock_(std::move(clock)), interval_(redrawInterval) {}

void ProgressLine::lineStarted(const ExtractionProgress& progress) {
  last_ = progress;
  // The screen is now behind the stored state until draw() runs; on plain output it stays so,
  // which makes finish() write the line.
  shown_ = false;
  if (console_.isTerminal() && timeToRedraw(progress)) draw();
}

bool ProgressLine::timeToRedraw(const ExtractionProgress& progress) {
  // The first report skips both limits and is drawn at once.
  if (drawnOnce_) {
    ++linesSinceClock_;
    if (linesSinceClock_ < kLinesPerClockRead && progress.bytesRead - bytesAtClock_ < kBytesPerClockRead) {
      return false;
    }
  }
  // Reset even if the interval has not passed, so another 512 lines or 1 MiB go by before the next
  // clock read.
  linesSinceClock_ = 0;
  bytesAtClock_ = progress.bytesRead;
  const auto now = clock_();
  if (drawnOnce_ && now - lastDraw_ < interval_) return false;
  lastDraw_ = now;
  return true;
}

void ProgressLine::draw() {
  console_.placeCursor(row_, 1);
  console_.write(ProgressText(last_, worldBytes_));
  console_.flush();
  shown_ = true;
  drawnOnce_ = true;
  ++redraws_;
}

void ProgressLine::finish(const ExtractionProgress& endState) {
  const bool same = endState.virtualLine == last_.virtualLine && endState.bytesRead == last_.bytesRead &&
                    endState.songsFound == last_.songsFound;
  if (shown_ && same) return;
  last_ = endState;
  draw();
}

}  // namespace melotar
