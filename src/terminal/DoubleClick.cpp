/*
 * Keeps one pending click; a late or misplaced second click replaces it and can itself be paired.
 */
#include "terminal/DoubleClick.h"

namespace melotar {

bool DoubleClickTimer::click(int row, int col, Clock::time_point at) {
  if (lastCell_ == std::pair{row, col} && at - lastTime_ <= kWindow) {
    lastCell_.reset();
    return true;
  }
  lastCell_ = std::pair{row, col};
  lastTime_ = at;
  return false;
}

}  // namespace melotar
