/*
 * Draws a progress line over itself on one terminal row. update and finish take the mutex before
 * touching the counters or the stream, and both print through draw, which relies on its caller
 * holding the lock. Line works from its arguments alone and needs none. Updates after finish draw
 * nothing.
 */
#include "melotar/ProgressBar.h"

#include <algorithm>

namespace melotar {
namespace {

constexpr int kBarCells = 30;
// Redrawing more often than this only costs time; the last state is always drawn.
constexpr std::chrono::milliseconds kRedrawInterval{100};

}  // namespace

ProgressBar::ProgressBar(std::ostream& out, bool enabled, std::string label, std::int64_t total,
                         std::chrono::milliseconds showAfter)
    : out_(out),
      enabled_(enabled),
      label_(std::move(label)),
      total_(total),
      showFrom_(std::chrono::steady_clock::now() + showAfter) {}

std::string ProgressBar::Line(const std::string& label, std::int64_t done, std::int64_t total, int barCells) {
  // The inner max keeps the upper bound from falling below 0, since clamp requires low <= high.
  const std::int64_t clamped = std::clamp<std::int64_t>(done, 0, std::max<std::int64_t>(total, 0));
  // Division rounds down, so the last cell fills only when done reaches total: 7 of 15 over 30
  // cells fills 14 and shows 46%. A total of 0 counts as complete.
  const std::int64_t filled = total > 0 ? clamped * barCells / total : barCells;
  const std::int64_t percent = total > 0 ? clamped * 100 / total : 100;
  std::string line = label + " [";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(barCells - filled), '.');
  line += "] " + std::to_string(clamped) + "/" + std::to_string(total) + " (" + std::to_string(percent) + "%)";
  return line;
}

void ProgressBar::update(std::int64_t done) {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  // Threads may report out of order; keeping the maximum stops the bar from moving back.
  done_ = std::max(done_, done);
  const auto now = std::chrono::steady_clock::now();
  if (finished_ || now - lastDraw_ < kRedrawInterval || now < showFrom_) return;
  lastDraw_ = now;
  draw(done_);
}

void ProgressBar::finish() {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  if (finished_) return;
  finished_ = true;
  if (!drawn_ && std::chrono::steady_clock::now() < showFrom_) return;
  draw(done_);
  out_ << "\n" << std::flush;
}

void ProgressBar::draw(std::int64_t done) {
  drawn_ = true;
  // Clear to the end of the line so a shorter line leaves nothing behind.
  out_ << "\r" << Line(label_, done, total_, kBarCells) << "\x1b[K" << std::flush;
}

}  // namespace melotar
