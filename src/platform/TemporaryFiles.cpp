/*
 * Keeps a fixed table of paths that a signal handler can walk without locks or allocation.
 * Registration claims a slot, fills in the path and then publishes it; forgetting undoes this in
 * reverse.
 */
#include "platform/TemporaryFiles.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

#include "platform/EndingSignals.h"
#include "platform/FileAccess.h"

namespace melotar {
namespace {

// One slot per worker thread at most (-j is at most 1024), each writing one
// file at a time.
constexpr int kSlots = 1024;

// claimed reserves the slot for one thread, while used tells the handler that path is complete.
struct Slot {
  std::atomic<bool> used{false};
  std::atomic<bool> claimed{false};
  char path[PATH_MAX];
};

std::array<Slot, kSlots>& Slots() {
  static std::array<Slot, kSlots> slots;
  return slots;
}

void RemoveRegisteredFiles(int) {
  for (Slot& slot : Slots()) {
    if (slot.used.load()) RemoveFile(slot.path);
  }
}

}  // namespace

void InstallTemporaryFileCleanup() {
  // Constructs the table now, so that its first use is never inside the handler.
  Slots();
  ending_signals::AddCleanup(RemoveRegisteredFiles);
  ending_signals::InstallHandler();
}

int RegisterTemporaryFile(const char* path) {
  if (std::strlen(path) >= PATH_MAX) return -1;
  auto& slots = Slots();
  for (int i = 0; i < kSlots; ++i) {
    // exchange returns the old value: true means another owner holds the slot, false that this
    // call just took it.
    if (slots[static_cast<std::size_t>(i)].claimed.exchange(true)) continue;
    Slot& slot = slots[static_cast<std::size_t>(i)];
    std::strcpy(slot.path, path);
    slot.used.store(true);
    return i;
  }
  return -1;
}

void ForgetTemporaryFile(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  Slot& entry = Slots()[static_cast<std::size_t>(slot)];
  // Hidden from the handler before the slot is released, since the next owner overwrites path.
  entry.used.store(false);
  entry.claimed.store(false);
}

FileHandle CreateRegisteredTemporaryFile(std::string& pattern, int& slot) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  // The pattern must have at least six characters, or this subtraction wraps around.
  const std::size_t tail = pattern.size() - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = tail; i < pattern.size(); ++i) pattern[i] = kLetters[random() % (sizeof kLetters - 1)];
    slot = RegisterTemporaryFile(pattern.c_str());
    FileHandle file = CreateNewFile(pattern, 0600);
    if (file.isOpen()) return file;
    const int error = errno;
    ForgetTemporaryFile(slot);
    slot = -1;
    errno = error;
    // Only a name already taken is worth another try with new letters.
    if (error != EEXIST) return file;
  }
  errno = EEXIST;
  return {};
}

}  // namespace melotar
