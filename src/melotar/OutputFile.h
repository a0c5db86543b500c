#pragma once
// Files that appear whole or not at all: the content goes to a temporary file
// next to the target, which is renamed onto the target name only when it is
// complete. One rule for every command that writes: an existing target is
// kept unless forced (also one that appears while the content is written),
// and a target the user may not write is never replaced, forced or not. The
// temporary file is removed on every error and on every ending signal.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "music/Extractor.h"
#include "platform/FileAccess.h"

namespace melotar::cli {

class OutputFile {
 public:
  // Checks the target (CheckOutputTarget) and creates the temporary file in
  // its directory. Throws RunTimeError (76 path not found, 70 permission
  // denied, 58 file already exists ...) or Refusal.
  OutputFile(std::filesystem::path target, bool force);
  // A file never committed is removed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Buffered; throws RunTimeError (61 disk full, 57 device I/O error, ...).
  void write(std::string_view bytes);

  // Flushes, closes and renames onto the target, checking it again first.
  void commit();

  // The open temporary file, for writers that do their own output (flush
  // nothing through write() then).
  int descriptor() const { return file_.descriptor(); }

  const std::filesystem::path& temporaryPath() const { return temporary_; }

 private:
  void flush();

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool force_ = false;
  int cleanupSlot_ = -1;
  FileHandle file_;
  bool committed_ = false;
  std::vector<char> buffer_;
};

// Whether `target` may be written: absent is fine; a directory or anything
// but a regular file is refused (Refusal); an existing file is refused
// without `force` (RunTimeError 58) and, with it, unless the user may write
// it: write access for this process and a write bit for someone, so that a
// file made read-only is kept even for root (RunTimeError 70).
void CheckOutputTarget(const std::filesystem::path& target, bool force);

// Refuses (RunTimeError 55, "is the input file itself") a target that is
// `input` under another name or through a link; "-" is never a file.
void RefuseOwnInput(const std::filesystem::path& input, const std::filesystem::path& target);

// The temporary name for a target name: ".NAME.part-XXXXXX", NAME cut so the
// whole stays within 255 bytes.
std::string TemporaryNamePattern(const std::string& targetName);

// A TextSink over an OutputFile, for the extractor.
class OutputFileSink : public TextSink {
 public:
  explicit OutputFileSink(OutputFile& file) : file_(file) {}
  void write(std::string_view text) override { file_.write(text); }

 private:
  OutputFile& file_;
};

}  // namespace melotar::cli
