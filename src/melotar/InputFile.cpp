/*
 * Checks and opens the inputs a command reads, be they files on disk or blocks held in memory.
 * CollectionSource chooses by whether bytes_ is set: a path goes to the file readers, a held block
 * to one of two adapters that read through a MemoryByteSource view. Each adapter shares ownership
 * of the block, so it stays readable after the CollectionSource it came from is gone. Standard
 * input becomes a held block by being read to its end first.
 */
#include "melotar/InputFile.h"

#include <cerrno>
#include <vector>

#include "common/RunTimeError.h"
#include "platform/FileAccess.h"
#include "platform/StandardStreams.h"
#include "platform/TextFile.h"

namespace melotar {
namespace {

// A held block read as a collection: a view of the shared bytes, read only
// as MemoryCollection is.
class HeldCollectionBytes : public CollectionBytes {
 public:
  // Members are initialised in the order they are declared, so bytes_ must stay declared before
  // view_, which is built from it.
  HeldCollectionBytes(std::shared_ptr<const std::string> bytes, std::string name)
      : bytes_(std::move(bytes)), view_(*bytes_), name_(std::move(name)) {}
  std::size_t read(std::span<char> into) override { return view_.read(into); }
  std::size_t readAt(std::uint64_t offset, std::span<char> into) override { return view_.readAt(offset, into); }
  const std::string& name() const override { return name_; }
  // Copies of a source share one block, so an append is refused with the error number for denied
  // permission.
  std::unique_ptr<ByteAppend> beginAppend() override { throw RunTimeError(err::kPermissionDenied, name_); }

 private:
  std::shared_ptr<const std::string> bytes_;
  MemoryByteSource view_;
  std::string name_;
};

// A held block read once: the shared bytes kept alive with their view.
class HeldBytes : public ByteSource {
 public:
  explicit HeldBytes(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)), view_(*bytes_) {}
  std::size_t read(std::span<char> into) override { return view_.read(into); }
  std::size_t readAt(std::uint64_t offset, std::span<char> into) override { return view_.readAt(offset, into); }

 private:
  std::shared_ptr<const std::string> bytes_;
  MemoryByteSource view_;
};

std::string ReadAllStandardInput() {
  std::string bytes;
  std::vector<char> block(64 * 1024);
  for (;;) {
    const std::size_t got = ReadStandardInput(block);
    // A short read is not the end; only a count of zero is.
    if (got == 0) return bytes;
    bytes.append(block.data(), got);
  }
}

}  // namespace

void RequireReadableInput(const std::string& path) {
  const FileLook look = LookAtFile(path);
  if (look.errnoValue != 0) throwFromErrno(look.errnoValue, path);
  if (look.status.kind == FileKind::Missing) throwFromErrno(ENOENT, path);
  if (look.status.kind == FileKind::Directory) throw Refusal(path + ": is a directory");
  if (look.status.kind != FileKind::Regular) throw Refusal(path + ": is not a regular file");
  // The size is judged only after the kind tests, as it speaks for the content of a regular file
  // alone.
  if (look.status.sizeBytes == 0) throw Refusal(path + ": is empty");
  // errno is read straight after MayRead, so no call that could change it may come between them.
  if (!MayRead(path)) throwFromErrno(errno, path);
}

CollectionSource CollectionSource::Held(std::string bytes, std::string name) {
  CollectionSource source(std::move(name));
  source.bytes_ = std::make_shared<const std::string>(std::move(bytes));
  return source;
}

CollectionSource CollectionSource::Given(const std::string& name) {
  if (name != "-") return CollectionSource(name);
  // The name stays "-", so messages about standard input show it that way.
  return Held(ReadAllStandardInput(), name);
}

void CollectionSource::requireReadable() const {
  if (isFile()) return RequireReadableInput(name_);
  if (bytes_->empty()) throw Refusal(name_ + ": is empty");
}

std::unique_ptr<CollectionBytes> CollectionSource::openCollection() const {
  if (isFile()) return OpenCollectionFile(name_);
  return std::make_unique<HeldCollectionBytes>(bytes_, name_);
}

std::unique_ptr<ByteSource> CollectionSource::openBytes() const {
  if (isFile()) return std::make_unique<FileBytes>(name_);
  return std::make_unique<HeldBytes>(bytes_);
}

}  // namespace melotar
