#pragma once
// Files that appear whole or not at all: the content goes to a temporary file
// next to the target, which is renamed onto the target name only when it is
// complete. Without overwrite the rename refuses an existing target, also one
// that appeared while the content was being written.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ripper/Extractor.h"

namespace melotar::cli {

class OutputFile {
 public:
  // Creates the temporary file in the target's directory. Throws
  // RunTimeError (76 path not found, 70 permission denied, ...).
  explicit OutputFile(std::filesystem::path target);
  // A file never committed is removed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Buffered; throws RunTimeError (61 disk full, 57 device I/O error, ...).
  void write(std::string_view bytes);

  // Flushes, closes and renames onto the target. Without `overwrite` an
  // existing target is left alone and RunTimeError 58 is thrown.
  void commit(bool overwrite);

  // The open temporary file, for writers that do their own output (flush
  // nothing through write() then).
  int descriptor() const { return fd_; }

  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& temporaryPath() const { return temporary_; }

 private:
  void flush();

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  bool committed_ = false;
  std::vector<char> buffer_;
};

// A TextSink over an OutputFile, for the extractor.
class OutputFileSink : public TextSink {
 public:
  explicit OutputFileSink(OutputFile& file) : file_(file) {}
  void write(std::string_view text) override { file_.write(text); }

 private:
  OutputFile& file_;
};

}  // namespace melotar::cli
