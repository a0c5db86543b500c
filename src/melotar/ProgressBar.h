#pragma once
// A one-line progress bar for a terminal, rewritten in place with a carriage
// return, at most a few times a second. Safe to update from several threads.
// Disabled (prints nothing) when its stream is not a terminal.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>

namespace melotar {

class ProgressBar {
 public:
  // With `showAfter`, nothing shows until that long after the bar was made,
  // so a quick job leaves no line behind.
  ProgressBar(std::ostream& out, bool enabled, std::string label, std::int64_t total,
              std::chrono::milliseconds showAfter = {});

  // Records `done` of the total; redraws when the last redraw is old enough.
  void update(std::int64_t done);
  // Draws the final state and ends the line. Called again, does nothing.
  void finish();

  // The bar as it would be drawn for `done` of `total`, without the CR.
  static std::string Line(const std::string& label, std::int64_t done, std::int64_t total, int barCells);

 private:
  void draw(std::int64_t done);

  std::ostream& out_;
  bool enabled_;
  bool finished_ = false;
  std::string label_;
  std::int64_t total_;
  std::int64_t done_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
  std::chrono::steady_clock::time_point showFrom_;
  bool drawn_ = false;
  std::mutex mutex_;
};

}  // namespace melotar
