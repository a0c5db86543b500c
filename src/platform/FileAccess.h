#pragma once
// Files as the programs open, look at, create, rename and remove them; the
// one place that makes these system calls. A name the user gives may hold a
// FIFO, a device or a directory: OpenRegularFile opens without blocking and
// then refuses anything but a regular file, judged on what was opened, so
// nothing can be swapped in between a look and the open.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace melotar {

enum class FileKind { Missing, Regular, Directory, SymbolicLink, Fifo, Socket, Device };

// Device and inode: the same file under any name, hard or symbolic link.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileStatus {
  FileKind kind = FileKind::Missing;
  std::uint64_t sizeBytes = 0;
  FileIdentity identity;
  bool ownedByThisUser = false;  // its owner is the process's effective user
  bool anyWriteBit = false;      // its mode lets someone write it
  unsigned permissions = 0;      // its permission bits (0644 and the like)
  std::uint32_t group = 0;       // its group's number
};

// An open file, closed when the handle goes. Reads and writes go on through
// interruptions by signals; failures raise RunTimeError from errno, naming
// `where`.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int descriptor) : fd_(descriptor) {}
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // For writers that take a descriptor (libsndfile, writeAll); still owned here.
  int descriptor() const { return fd_; }

  // Up to into.size() bytes; 0 at the end of the file.
  std::size_t read(std::span<char> into, const std::string& where);
  std::size_t readAt(std::uint64_t offset, std::span<char> into, const std::string& where);
  void writeAll(std::string_view bytes, const std::string& where);
  void truncate(std::uint64_t sizeBytes, const std::string& where);
  FileStatus status(const std::string& where) const;
  // Gives the file these permission bits (0666 and the like); false where
  // the file system keeps no such bits or refuses.
  bool setPermissions(unsigned permissions) noexcept;
  // Gives the file this group; false where the user may not (a group that
  // is not one of the user's) or the file system keeps none.
  bool setGroup(std::uint32_t group) noexcept;
  // Tells the system the file will be read from start to end.
  void adviseSequentialReading();
  // Closes now, raising RunTimeError when closing reports a failure (a
  // write that did not reach the disk).
  void close(const std::string& where);
  int release() noexcept;

 private:
  int fd_ = -1;
};

enum class FileAccess {
  Read,
  Append,
  // Write, created (mode 0666 less the umask) when absent; the content is
  // kept until the caller truncates, so a name that turned out to be the
  // wrong file is left as it was.
  WriteCreating,
};

enum class LastLink { Follow, Refuse };

struct OpenedRegularFile {
  FileHandle handle;        // open when the name held a regular file
  FileStatus status;        // of what was opened, when it opened
  int errnoValue = 0;       // why opening failed, when it did (ENXIO: a FIFO without reader)
  bool notRegular = false;  // it opened, but as a directory, FIFO, device ...
};

// Opens `path` without blocking (a FIFO under the name neither waits for a
// writer nor for a reader), close-on-exec, and keeps it open only when it is
// a regular file; the descriptor is then an ordinary blocking one. With
// LastLink::Refuse a symbolic link as the last part of the name is refused
// (errnoValue ELOOP).
OpenedRegularFile OpenRegularFile(const std::string& path, FileAccess access, LastLink links = LastLink::Follow);

struct FileLook {
  FileStatus status;   // kind Missing when nothing has the name
  int errnoValue = 0;  // another failure to look (permission, a name too long ...)
};

// What the name holds; with LastLink::Refuse a symbolic link itself.
FileLook LookAtFile(const std::string& path, LastLink links = LastLink::Follow);

// Whether this process may read (write) the file by its permissions; errno
// is set when not.
bool MayRead(const std::string& path);
bool MayWrite(const std::string& path);

// Creates a file that did not exist, open for reading and writing, with
// these permission bits; no handle and errno set when it cannot.
FileHandle CreateNewFile(const std::string& path, unsigned permissions);

// Creates a new file from `pattern`, whose last six characters "XXXXXX"
// are replaced in place by ones that make a free name; mode 0600, open for
// reading and writing. No handle and errno set when it cannot.
FileHandle CreateUniqueFile(std::string& pattern);

// Removes a name; async-signal-safe, so a signal handler may call it.
bool RemoveFile(const char* path) noexcept;

// Renames without replacing: the check and the rename are one step, so a
// file created meanwhile under the new name is never lost (EEXIST). Where
// the file system has no such rename, a hard link does the same. False with
// errno set on failure. Async-signal-safe.
bool RenameWithoutReplacing(const char* from, const char* to) noexcept;
// Renames, replacing what has the new name. Async-signal-safe.
bool RenameOver(const char* from, const char* to) noexcept;

// The process's file mode creation mask, read once.
unsigned ProcessUmask();

}  // namespace melotar
