#pragma once
// Outputs that are not files: a character device (/dev/null, a sound
// device), a FIFO, or a pipe from the shell (/dev/stdout, >(player)). They
// are written straight through, as standard output is, with no temporary
// file and nothing to rename.
#include <string>

#include "platform/FileAccess.h"

namespace melotar {

struct StreamTarget {
  FileHandle handle;        // open for writing when the name is a stream
  bool isTerminal = false;  // the stream is a terminal
};

// A descriptor's name (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is that
// descriptor, whatever it holds. When `name` leads to a character device, a FIFO or a pipe, through links
// that are the user's own or the system's (root's): it opened for writing (a
// FIFO waits for its reader). Otherwise nothing is opened, and the name is
// one for the whole-file writer, which refuses a link of another user on
// the way. Throws RunTimeError when the stream cannot be opened.
StreamTarget OpenStreamTarget(const std::string& name);

// Whether `name` ("-", /dev/stdout, or what standard output is sent to)
// is where standard output goes, so that messages go to stderr instead.
bool NamesStandardOutput(const std::string& name);

}  // namespace melotar
