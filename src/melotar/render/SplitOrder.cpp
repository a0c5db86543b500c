/*
 * Lets files finished on several threads appear in order: awaitTurn sleeps until the files before
 * its own are resolved, and resolve records a result and wakes the waiters. A file left unresolved
 * can hold up those after it.
 */
#include "melotar/render/SplitOrder.h"

#include <algorithm>

namespace melotar {

void SplitOrder::awaitTurn(std::size_t file) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] {
    // An earlier failure ends the wait at once, even while other files are still pending.
    return firstFailed_ < file || std::all_of(state_.begin(), state_.begin() + static_cast<std::ptrdiff_t>(file),
                                              [](State state) { return state != State::Pending; });
  });
  if (firstFailed_ < file) throw SplitCancelled();
}

void SplitOrder::resolve(std::size_t file, State state) {
  {
    const std::lock_guard lock(mutex_);
    state_[file] = state;
    if (state == State::Failed) firstFailed_ = std::min(firstFailed_, file);
  }
  // Wakes every waiter, since each waits for a different set of files.
  changed_.notify_all();
}

}  // namespace melotar
