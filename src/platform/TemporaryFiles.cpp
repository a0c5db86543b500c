#include "platform/TemporaryFiles.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <random>

#include "platform/EndingSignals.h"
#include "platform/FileAccess.h"

namespace melotar {
namespace {

// One slot per worker thread at most (-j is at most 1024), each writing one
// file at a time, and room for a program's own few (standard input's copy,
// a recording).
constexpr int kSlots = 1040;

// A slot's life: Free -> Creating (its owner fills in the names and creates
// the file) -> Open -> Free. The handler closes every slot for good on its
// way: a Free one at once, an Open one after removing its file, and it waits
// for a Creating one to become Open or Free. An owner creates a file only in
// a slot it moved from Free to Creating, with the ending signals blocked in
// its thread, so no file is ever created in a slot the handler has passed,
// and none is created while the handler runs on the creating thread itself.
enum SlotState : int { kFree, kCreating, kOpen, kClosed };

struct Slot {
  std::atomic<int> state{kFree};
  bool keep = false;     // renamed to keptAs on an ending signal, not removed
  bool replace = false;  // and that rename may replace a file
  char path[PATH_MAX];
  char keptAs[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);

std::array<Slot, kSlots>& Slots() {
  static std::array<Slot, kSlots> slots;
  return slots;
}

void KeepOrRemove(const Slot& slot) {
  if (slot.keep && (slot.replace ? RenameOver(slot.path, slot.keptAs) : RenameWithoutReplacing(slot.path, slot.keptAs)))
    return;
  RemoveFile(slot.path);
}

// Async-signal-safe: atomics and unlink or rename only.
void RemoveRegisteredFiles(int) {
  for (Slot& slot : Slots()) {
    for (;;) {
      int state = slot.state.load();
      if (state == kClosed) break;
      if (state == kCreating) continue;  // another thread's open(), over in a moment
      if (!slot.state.compare_exchange_weak(state, kClosed)) continue;
      if (state == kOpen) KeepOrRemove(slot);
      break;
    }
  }
}

// Claims a Free slot for a file to be created; -1 when none is free. Waits
// for the end when the handler has closed the slots: the process is ending.
int ClaimSlot() {
  auto& slots = Slots();
  bool ending = false;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (slots[static_cast<std::size_t>(i)].state.compare_exchange_strong(expected, kCreating)) return i;
    if (expected == kClosed) ending = true;
  }
  if (ending) {
    // The ending signals are blocked here; the handler's thread ends the process.
    for (;;) ::pause();
  }
  return -1;
}

bool CopyName(char (&into)[PATH_MAX], const std::string& name) {
  if (name.size() >= PATH_MAX) return false;
  std::memcpy(into, name.c_str(), name.size() + 1);
  return true;
}

}  // namespace

void InstallTemporaryFileCleanup() {
  // Constructs the table now, so that its first use is never inside the handler.
  Slots();
  ending_signals::AddCleanup(RemoveRegisteredFiles);
  ending_signals::InstallHandler();
}

void ForgetTemporaryFile(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  // Closed instead when the handler has taken it: the process is ending.
  int expected = kOpen;
  Slots()[static_cast<std::size_t>(slot)].state.compare_exchange_strong(expected, kFree);
}

FileHandle CreateRegisteredTemporaryFile(std::string& pattern, int& slot, const KeptOnEnding& kept) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  // Whatever program makes one (a player's recording too), its ending
  // signals remove it.
  static const bool installed = (InstallTemporaryFileCleanup(), true);
  (void)installed;
  slot = -1;
  if (pattern.size() >= PATH_MAX || kept.name.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return {};
  }
  const std::size_t tail = pattern.size() - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = tail; i < pattern.size(); ++i) pattern[i] = kLetters[random() % (sizeof kLetters - 1)];
    const ending_signals::BlockedHere blocked;
    const int claimed = ClaimSlot();
    if (claimed < 0) {
      errno = EMFILE;
      return {};
    }
    Slot& entry = Slots()[static_cast<std::size_t>(claimed)];
    CopyName(entry.path, pattern);
    entry.keep = !kept.name.empty();
    entry.replace = kept.replace;
    if (entry.keep) CopyName(entry.keptAs, kept.name);
    FileHandle file = CreateNewFile(pattern, 0600);
    const int error = errno;
    entry.state.store(file.isOpen() ? kOpen : kFree);
    if (file.isOpen()) {
      slot = claimed;
      return file;
    }
    errno = error;
    if (error != EEXIST) return file;
  }
  errno = EEXIST;
  return {};
}

}  // namespace melotar
