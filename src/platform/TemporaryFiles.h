#pragma once
// Temporary files that must not outlive the command, also when it is ended by
// one of the ending signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT): each is
// registered while it exists, and the signals' shared handler removes every
// registered one before the signal ends the process. The registry is the one process-wide table of a program,
// because a signal handler can reach nothing else; it only takes
// async-signal-safe steps (a flag per slot, unlink).
#include <string>

#include "platform/FileAccess.h"

namespace melotar {

// Adds the removal to the ending signals' shared handler and installs it.
void InstallTemporaryFileCleanup();

// Registers a path; returns its slot, or -1 when the table is full (the file
// is then only removed by its owner).
int RegisterTemporaryFile(const char* path);
void ForgetTemporaryFile(int slot);

// Creates a new file from `pattern` (ending in "XXXXXX", replaced in place)
// that is registered before it exists, so no signal can come between its
// creation and its registration. Returns the open file (mode 0600) and sets
// `slot`; no handle, with errno set, when it cannot be created.
FileHandle CreateRegisteredTemporaryFile(std::string& pattern, int& slot);

}  // namespace melotar
