#pragma once
// Opening collection files the one way all the programs do: only a regular
// file (or a link to one) is opened, without blocking, so a FIFO or a device
// never holds a program up. What is opened is handed to the engines as a
// ByteSource (FileBytes) or, for a collection a player names songs in, as
// CollectionBytes (CollectionFile).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "common/ByteSource.h"
#include "platform/FileAccess.h"

namespace melotar {

// Opens `path` for reading as OpenRegularFile does, raising RunTimeError:
// the number matching errno when opening fails, 75 (path/file access error)
// for anything but a regular file.
FileHandle OpenRegularFileOrThrow(const std::string& path);

// A regular file opened for reading by OpenRegularFileOrThrow; reads raise
// RunTimeError naming the path.
class FileBytes : public ByteSource {
 public:
  explicit FileBytes(const std::string& path) : path_(path), file_(OpenRegularFileOrThrow(path)) {}
  std::size_t read(std::span<char> into) override { return file_.read(into, path_); }
  std::size_t readAt(std::uint64_t offset, std::span<char> into) override { return file_.readAt(offset, into, path_); }
  const std::string& path() const { return path_; }
  const FileHandle& handle() const { return file_; }

 private:
  std::string path_;
  FileHandle file_;
};

// A collection file a player reads and appends song titles to. The appends
// go through the path as it was when opened, even if the current directory
// has changed since, and only to the very file opened.
class CollectionFile : public CollectionBytes {
 public:
  explicit CollectionFile(const std::string& path);
  std::size_t read(std::span<char> into) override { return file_.read(into); }
  std::size_t readAt(std::uint64_t offset, std::span<char> into) override { return file_.readAt(offset, into); }
  const std::string& name() const override { return file_.path(); }
  std::unique_ptr<ByteAppend> beginAppend() override;

 private:
  FileBytes file_;
  std::filesystem::path absolutePath_;
};

inline std::unique_ptr<CollectionFile> OpenCollectionFile(const std::string& path) {
  return std::make_unique<CollectionFile>(path);
}

}  // namespace melotar
