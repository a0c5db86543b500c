#pragma once
// Temporary files that must not outlive the command, also when it is ended by
// one of the ending signals: each is registered while it exists, and the
// signals' shared handler removes every registered one before the signal ends
// the process, whichever thread it lands on and whatever the other threads
// are doing meanwhile. The registry is the one process-wide table of a
// program, because a signal handler can reach nothing else; it only takes
// async-signal-safe steps (atomic flags per slot, unlink, rename).
#include <string>

#include "platform/FileAccess.h"

namespace melotar {

// Adds the removal to the ending signals' shared handler and installs it;
// the first registered file does it too, at the latest.
void InstallTemporaryFileCleanup();

// What an ending signal does with a registered file instead of removing it:
// renames it to `name` (replacing a file there only with `replace`); an
// empty name removes it.
struct KeptOnEnding {
  std::string name;
  bool replace = false;
};

// Creates a new file from `pattern` (ending in "XXXXXX", replaced in place),
// registered from before it exists until ForgetTemporaryFile(slot): no signal
// comes between the creation and the registration, and no file is created
// once the handler has begun. Returns the open file (mode 0600) and sets
// `slot`; no handle, with errno set, when it cannot be created (EMFILE when
// the table is full).
FileHandle CreateRegisteredTemporaryFile(std::string& pattern, int& slot, const KeptOnEnding& kept = {});

// Its owner has removed or renamed the file: the slot is free again. -1 does
// nothing.
void ForgetTemporaryFile(int slot);

}  // namespace melotar
