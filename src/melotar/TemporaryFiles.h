#pragma once
// Temporary files that must not outlive the command, also when it is ended by
// SIGINT, SIGTERM or SIGHUP: each is registered while it exists, and the
// signal handler removes every registered one before the signal ends the
// process. The registry is the one process-wide table of this program,
// because a signal handler can reach nothing else; it only takes
// async-signal-safe steps (a flag per slot, unlink).
#include <string>

namespace melotar::cli {

// Installs the handler for SIGINT, SIGTERM and SIGHUP (once per process).
void InstallTemporaryFileCleanup();

// Registers a path; returns its slot, or -1 when the table is full (the file
// is then only removed by its owner).
int RegisterTemporaryFile(const char* path);
void ForgetTemporaryFile(int slot);

// Creates a new file from `pattern` (ending in "XXXXXX", replaced in place)
// that is registered before it exists, so no signal can come between its
// creation and its registration. Returns the descriptor (mode 0600) and sets
// `slot`; -1 with errno set when it cannot be created.
int CreateRegisteredTemporaryFile(std::string& pattern, int& slot);

}  // namespace melotar::cli
