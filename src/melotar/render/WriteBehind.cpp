#include "melotar/render/WriteBehind.h"

#include <optional>

#include "platform/WriteAll.h"

namespace melotar::cli {
namespace {

// How much is written before the write-out looks again: large enough that
// waking it costs the writer nothing worth counting, small beside what a
// rename would otherwise write out.
constexpr std::uint64_t kWriteOutStepBytes = 4u << 20;
// The write-out stops at a whole number of these, so that the page the writer
// is filling is not sent out half full and written again.
constexpr std::uint64_t kWriteOutUnitBytes = 1u << 20;

}  // namespace

WriteBehind::WriteBehind(int fd) : fd_(fd) {}

WriteBehind::~WriteBehind() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  thread_.join();
}

void WriteBehind::wrote(std::size_t bytes) {
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    unseenBytes_ += bytes;
    wake = unseenBytes_ >= kWriteOutStepBytes;
  }
  if (wake) startFollowing();
}

void WriteBehind::completeUpTo(std::uint64_t end) {
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    if (end > completeEnd_) {
      unseenBytes_ += end - completeEnd_;
      completeEnd_ = end;
    }
    placed_ = true;
    wake = unseenBytes_ >= kWriteOutStepBytes;
  }
  if (wake) startFollowing();
}

void WriteBehind::startFollowing() {
  // The thread starts with the first step, so that small files cost none.
  if (!thread_.joinable()) thread_ = std::jthread([this](const std::stop_token& stop) { follow(stop); });
  more_.notify_one();
}

void WriteBehind::follow(const std::stop_token& stop) {
  std::uint64_t startedBytes = 0;
  for (;;) {
    std::optional<std::uint64_t> complete;
    {
      std::unique_lock lock(mutex_);
      if (!more_.wait(lock, stop, [&] { return unseenBytes_ >= kWriteOutStepBytes; })) return;
      unseenBytes_ = 0;
      if (placed_) complete = completeEnd_;
    }
    const std::uint64_t written = complete ? *complete : FileSizeOf(fd_);
    const std::uint64_t end = written / kWriteOutUnitBytes * kWriteOutUnitBytes;
    if (end > startedBytes) {
      StartWriteOut(fd_, startedBytes, end - startedBytes);
      startedBytes = end;
    }
  }
}

}  // namespace melotar::cli
