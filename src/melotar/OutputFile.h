#pragma once
// melotar's outputs, written whole or not at all (WholeFile): an existing
// target is kept unless forced (also one that appears while the content is
// written), and a target the user may not write is never replaced, forced or
// not. A directory, a FIFO or a device, and another user's symbolic link,
// are refused in melotar's words; every other refusal keeps its number.
#include <filesystem>
#include <string_view>

#include "music/Extractor.h"
#include "platform/WholeFile.h"

namespace melotar {

class OutputFile {
 public:
  // Checks the target (CheckOutputTarget) and creates the temporary file in
  // its directory. Throws RunTimeError (76 path not found, 70 permission
  // denied, 58 file already exists ...) or Refusal.
  OutputFile(const std::filesystem::path& target, bool force);

  // Buffered; throws RunTimeError (61 disk full, 57 device I/O error, ...).
  void write(std::string_view bytes) { file_.write(bytes); }

  // Flushes, closes and renames onto the target, checking it again first.
  void commit();

  // The open temporary file, for writers that do their own output (flush
  // nothing through write() then).
  int descriptor() const { return file_.descriptor(); }

  std::filesystem::path temporaryPath() const { return file_.temporaryPath(); }

 private:
  WholeFile file_;
};

// Whether `target` may be written, by WholeFile's rule with replacing only
// when forced: absent is fine; an existing file is refused without `force`
// (RunTimeError 58) and, with it, unless the user may write it (70).
void CheckOutputTarget(const std::filesystem::path& target, bool force);

// Refuses (RunTimeError 55, "is the input file itself") a target that is
// `input` under another name or through a link; "-" is never a file.
void RefuseOwnInput(const std::filesystem::path& input, const std::filesystem::path& target);

// A TextSink over an OutputFile, for the extractor.
class OutputFileSink : public TextSink {
 public:
  explicit OutputFileSink(OutputFile& file) : file_(file) {}
  void write(std::string_view text) override { file_.write(text); }

 private:
  OutputFile& file_;
};

}  // namespace melotar
