#pragma once
// The progress line of the conversion, rewritten in place on its row. The
// extractor reports every virtual line; the line is redrawn only a few times
// a second, since a person cannot read more and a terminal would slow the
// conversion down. finish() shows the state at the end: the last line read,
// every byte and every song, so the line never ends one song short or short
// of the file's size. On plain output only that end state is written.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "music/Extractor.h"
#include "tunemine/Console.h"

namespace melotar {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

// "Virtual line: 3  byte 120 of 5000 - Songs found: 1 ".
std::string ProgressText(const ExtractionProgress& progress, std::uint64_t worldBytes);

class ProgressLine : public ExtractionObserver {
 public:
  static constexpr std::chrono::milliseconds kRedrawInterval{250};

  ProgressLine(Console& console, int row, std::uint64_t worldBytes, SteadyClock clock,
               std::chrono::milliseconds redrawInterval = kRedrawInterval);

  void lineStarted(const ExtractionProgress& progress) override;
  // Draws the end state unless it is already on screen.
  void finish(const ExtractionProgress& endState);

  int redrawCount() const { return redraws_; }

 private:
  bool timeToRedraw(const ExtractionProgress& progress);
  void draw();

  Console& console_;
  int row_;
  std::uint64_t worldBytes_;
  SteadyClock clock_;
  std::chrono::milliseconds interval_;
  ExtractionProgress last_;
  bool shown_ = false;
  bool drawnOnce_ = false;
  std::chrono::steady_clock::time_point lastDraw_{};
  std::int64_t linesSinceClock_ = 0;
  std::uint64_t bytesAtClock_ = 0;
  int redraws_ = 0;
};

}  // namespace melotar
