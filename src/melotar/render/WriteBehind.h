#pragma once
// A file's new bytes sent on their way to the disk while it is still being
// written, from a thread of its own. A file of unwritten data renamed over an
// existing one is written out by the file system during the rename (so that
// a crash cannot leave an empty file in place of the old one), on the thread
// that renames; with a render's hundreds of megabytes that took as long as
// writing them. Started behind the writer, the write-out is all but done by
// then, and the writing thread only writes.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace melotar::cli {

class WriteBehind {
 public:
  // Follows the regular file open on `fd`, which must stay open until this
  // is destroyed.
  explicit WriteBehind(int fd);
  // Stops following; what is not yet on its way stays to the system.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // The writer has written about `bytes` more (an estimate will do: the
  // file's size says how far to go). Called from one thread only.
  void wrote(std::size_t bytes);
  // For a writer that fills the file at any place, from any threads: the
  // file is complete from its start up to `end` (never less than before).
  // From then on this, not the file's size, says how far to go.
  void completeUpTo(std::uint64_t end);

 private:
  void startFollowing();
  void follow(const std::stop_token& stop);

  int fd_;
  std::mutex mutex_;
  std::condition_variable_any more_;
  std::uint64_t unseenBytes_ = 0;  // written since the write-out last looked
  std::uint64_t completeEnd_ = 0;  // as completeUpTo() has it
  bool placed_ = false;            // completeUpTo() was called
  std::jthread thread_;
};

}  // namespace melotar::cli
