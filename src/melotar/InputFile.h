#pragma once
// Inputs the command line reads as collections or worlds: regular files with
// at least one byte. Anything else (a FIFO, a device, a directory, an empty
// file) is refused by name before it is opened, so a read never blocks on a
// pipe or runs without end on a device.
#include <memory>
#include <string>

#include "common/ByteSource.h"
#include "melotar/ErrorText.h"

namespace melotar {

// Throws Refusal ("is a directory", "is not a regular file", "is empty")
// or RunTimeError (53 file not found, 70 permission denied ...).
void RequireReadableInput(const std::string& path);

// Where a collection's bytes are read from: a file by its path, or a block
// held in memory under the name messages give (a world's collection, what
// standard input held, a file a page was handed). Copies share the block, so
// each job of a render may carry its collection cheaply.
class CollectionSource {
 public:
  CollectionSource() = default;
  // The file at `path` (read each time it is opened).
  CollectionSource(std::string path) : name_(std::move(path)) {}  // NOLINT(google-explicit-constructor)
  CollectionSource(const char* path) : name_(path) {}             // NOLINT(google-explicit-constructor)
  // Bytes held in memory, shown as `name`.
  static CollectionSource Held(std::string bytes, std::string name);
  // What the command line names: "-" is standard input, read whole into
  // memory (the readers seek); anything else the file of that path.
  static CollectionSource Given(const std::string& name);

  // The path, or the name the held bytes are shown as.
  const std::string& name() const { return name_; }
  bool empty() const { return name_.empty() && !bytes_; }
  bool isFile() const { return !bytes_; }
  // The same bytes: the same file path, or the very same held block.
  bool sameAs(const CollectionSource& other) const { return bytes_ == other.bytes_ && name_ == other.name_; }

  // Throws as RequireReadableInput does (a held block: only "is empty").
  void requireReadable() const;
  // The bytes as a collection the song library opens; a held block is read
  // only. Throws RunTimeError when the file cannot be opened.
  std::unique_ptr<CollectionBytes> openCollection() const;
  // The bytes for one pass of reading.
  std::unique_ptr<ByteSource> openBytes() const;

 private:
  std::string name_;
  std::shared_ptr<const std::string> bytes_;  // null: the file at name_
};

}  // namespace melotar
