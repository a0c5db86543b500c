#include "platform/TextFile.h"

#include <cerrno>
#include <system_error>

#include "common/RunTimeError.h"

namespace melotar {
namespace {

// One append through a file opened for appending: written and closed, or
// cut back to the size it had.
class FileAppend : public ByteAppend {
 public:
  FileAppend(FileHandle handle, std::uint64_t sizeBytes, std::filesystem::path path, std::string name)
      : handle_(std::move(handle)), sizeBytes_(sizeBytes), path_(std::move(path)), name_(std::move(name)) {}
  std::uint64_t sizeBytes() const override { return sizeBytes_; }
  void write(std::string_view bytes) override {
    try {
      handle_.writeAll(bytes, name_);
      handle_.close(name_);
    } catch (const RunTimeError&) {
      // Take back a partial line so the file stays as it was.
      std::error_code ignored;
      std::filesystem::resize_file(path_, sizeBytes_, ignored);
      throw;
    }
  }

 private:
  FileHandle handle_;
  std::uint64_t sizeBytes_;
  std::filesystem::path path_;
  std::string name_;
};

}  // namespace

FileHandle OpenRegularFileOrThrow(const std::string& path) {
  OpenedRegularFile opened = OpenRegularFile(path, FileAccess::Read);
  if (opened.notRegular) throw RunTimeError(err::kPathFileAccessError, path);
  if (!opened.handle.isOpen()) throwFromErrno(opened.errnoValue, path);
  return std::move(opened.handle);
}

CollectionFile::CollectionFile(const std::string& path) : file_(path) {
  std::error_code ignored;
  absolutePath_ = std::filesystem::absolute(path, ignored);
  if (absolutePath_.empty()) absolutePath_ = path;
}

std::unique_ptr<ByteAppend> CollectionFile::beginAppend() {
  // Without blocking: a FIFO put in the file's place must not hold the
  // player up; it, and any other file now under the name, is not the file
  // being read.
  OpenedRegularFile out = OpenRegularFile(absolutePath_.string(), FileAccess::Append);
  if (out.notRegular || (!out.handle.isOpen() && out.errnoValue == ENXIO)) return nullptr;
  if (!out.handle.isOpen()) throwFromErrno(out.errnoValue, name());
  if (out.status.identity != file_.handle().status(name()).identity) return nullptr;
  return std::make_unique<FileAppend>(std::move(out.handle), out.status.sizeBytes, absolutePath_, name());
}

}  // namespace melotar
