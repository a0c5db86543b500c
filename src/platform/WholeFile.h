#pragma once
// The one way the programs write a file that the user named: it appears whole
// or not at all. The content goes to a temporary file ".NAME.part-XXXXXX"
// beside the name (cut so the name stays within 255 bytes), registered with
// the ending signals' handler, and is renamed onto the name only when it is
// complete; a failure, an object that goes uncommitted and an ending signal
// all leave whatever had the name as it was.
//
// The rule for the name, checked when the file is made and again just before
// the rename:
// - nothing there: the file is made, with the mode an ordinary create gives
//   (0666 less the umask);
// - a regular file: replaced only when the rules allow replacing, never when
//   it is one of the inputs (by device and inode: a hard link, a symbolic
//   link and another spelling all count), never when no one may write it
//   (read-only on purpose, also for root) or this user may not; the new file
//   keeps its permission bits and, where the user may set it, its group;
// - a symbolic link of the user's own: judged and written as what it leads
//   to, the link kept; another user's link (planted in a shared folder) is
//   refused, whatever it leads to;
// - a directory, FIFO, socket or device: refused.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/RunTimeError.h"
#include "platform/FileAccess.h"

namespace melotar {

enum class TargetProblem {
  MissingFolder,   // 76, path not found
  Directory,       // 75, path/file access error
  NotRegular,      // 52, bad file name: a FIFO, a socket, a device
  ForeignLink,     // 52: another user's symbolic link
  IsInput,         // 55, file already open: one of the files being read
  Exists,          // 58, file already exists: and may not be replaced
  NotReplaceable,  // 58: an existing file the rules do not take for one of theirs
  ReadOnly,        // 70, permission denied
};

// A name the rule refuses; number() is the DOS error for the problem.
class TargetRefused : public RunTimeError {
 public:
  TargetRefused(TargetProblem problem, const std::string& name);
  TargetProblem problem() const { return problem_; }

 private:
  TargetProblem problem_;
};

struct WholeFileRules {
  // Whether an existing file may be replaced at all.
  bool replace = false;
  // Files that are never written: the ones being read or played.
  std::vector<FileIdentity> inputs;
  // When set, an existing file is replaced only when this accepts its first
  // bytes (up to 64; fewer for a shorter file).
  std::function<bool(std::string_view firstBytes)> replaceable;
  // Whether an ending signal renames what was written so far into place
  // (a recording that is readable at every moment) instead of removing it.
  bool keptOnEnding = false;
};

// Checks `name` by the rule; returns where the file goes (the name, or what
// the user's own link leads to). Throws TargetRefused, or RunTimeError when
// the name cannot be looked at.
std::string CheckWholeFileTarget(const std::string& name, const WholeFileRules& rules);

// ".NAME.part-XXXXXX" beside `target`, NAME cut so the last part of the path
// stays within 255 bytes.
std::string TemporaryNameFor(const std::string& target);

class WholeFile {
 public:
  // Checks the name and makes the temporary file. Throws TargetRefused, or
  // RunTimeError (76 for a folder that is missing, and as errno says).
  WholeFile(const std::string& name, WholeFileRules rules);
  // A file never committed is removed.
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Buffered; throws RunTimeError (61 disk full, 57 device I/O error ...).
  void write(std::string_view bytes);

  // The open temporary file, for writers that do their own output; they
  // write nothing through write() then.
  int descriptor() const { return file_.descriptor(); }

  // Writes what is buffered, checks the name again, gives the file its mode,
  // closes it (a late write failure shows here) and renames it onto the
  // name. Throws as the constructor does, and TargetRefused Exists for a
  // file that appeared meanwhile where none may be replaced.
  void commit();

  const std::string& target() const { return target_; }
  const std::string& temporaryPath() const { return temporary_; }

 private:
  void flush();

  std::string name_;    // as the user gave it, for messages
  std::string target_;  // where the file goes
  std::string temporary_;
  WholeFileRules rules_;
  FileHandle file_;
  int cleanupSlot_ = -1;
  bool committed_ = false;
  std::vector<char> buffer_;
};

}  // namespace melotar
