/*
 * Collects output in a buffer, writes it to a temporary file beside the target and puts it at the
 * target name with one rename. The constructor checks the target and registers the temporary file
 * in a cleanup slot, and commit() repeats the check, since time has passed. Only a commit() that
 * got through its rename sets the flag that keeps the destructor from removing the temporary name.
 */
#include "melotar/OutputFile.h"

#include <cerrno>
#include <cstdio>

#include "common/RunTimeError.h"
#include "melotar/ErrorText.h"
#include "platform/FileAccess.h"
#include "platform/TemporaryFiles.h"

namespace melotar::cli {
namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

constexpr std::size_t kMostNameBytes = 255;

constexpr std::string_view kTemporarySuffix = ".part-XXXXXX";

}  // namespace

void CheckOutputTarget(const std::filesystem::path& target, bool force) {
  const std::string name = target.string();
  // This look stops at the name itself, so a link shows up as a link and can be followed in a
  // second look.
  FileLook look = LookAtFile(name, LastLink::Refuse);
  if (look.errnoValue != 0) throwFromErrno(look.errnoValue, name);
  if (look.status.kind == FileKind::Missing) return;
  // Through a symbolic link, judge the file it names; a dangling one is
  // replaced like a file.
  if (look.status.kind == FileKind::SymbolicLink) {
    look = LookAtFile(name);
    if (look.errnoValue != 0) throwFromErrno(look.errnoValue, name);
    if (look.status.kind == FileKind::Missing) {
      if (!force) throw RunTimeError(err::kFileAlreadyExists, name);
      return;
    }
  }
  if (look.status.kind == FileKind::Directory) throw Refusal(name + ": is a directory");
  if (look.status.kind != FileKind::Regular) throw Refusal(name + ": is not a regular file");
  // Existence is judged before permission: a read-only target without force is reported as
  // existing.
  if (!force) throw RunTimeError(err::kFileAlreadyExists, name);
  if (!look.status.anyWriteBit || !MayWrite(name)) throw RunTimeError(err::kPermissionDenied, name);
}

void RefuseOwnInput(const std::filesystem::path& input, const std::filesystem::path& target) {
  if (target == "-") return;
  std::error_code error;
  // An error, as for a target that does not exist yet, counts as "not the same file".
  if (std::filesystem::equivalent(input, target, error) && !error)
    throw RunTimeError(err::kFileAlreadyOpen, target.string());
}

std::string TemporaryNamePattern(const std::string& targetName) {
  // The suffix takes 12 bytes and the leading dot one, which leaves 242: a 250-byte name is cut to
  // 242 and the whole comes to 255.
  const std::size_t room = kMostNameBytes - kTemporarySuffix.size() - 1;
  return "." + targetName.substr(0, room) + std::string(kTemporarySuffix);
}

OutputFile::OutputFile(std::filesystem::path target, bool force) : target_(std::move(target)), force_(force) {
  CheckOutputTarget(target_, force_);
  const std::filesystem::path directory = target_.has_parent_path() ? target_.parent_path() : ".";
  std::string pattern = (directory / TemporaryNamePattern(target_.filename().string())).string();
  file_ = CreateRegisteredTemporaryFile(pattern, cleanupSlot_);
  // Nothing is read here: a name that is not found is a folder that is missing.
  if (!file_.isOpen() && errno == ENOENT) throw RunTimeError(err::kPathNotFound, target_.string());
  if (!file_.isOpen()) throwFromErrno(errno, target_.string());
  temporary_ = pattern;
  // The temporary file is created 0600; give it the mode an ordinary create would.
  file_.setPermissions(0666 & ~ProcessUmask());
  buffer_.reserve(kBufferBytes);
}

OutputFile::~OutputFile() {
  file_ = FileHandle();
  // The slot is given up only after the removal, so the file stays registered for as long as it
  // may exist.
  if (!committed_ && !temporary_.empty()) RemoveFile(temporary_.c_str());
  ForgetTemporaryFile(cleanupSlot_);
}

void OutputFile::write(std::string_view bytes) {
  // With 60 KiB held and 10 KiB coming, the 60 go out first, so small writes never grow the buffer
  // past its reserve.
  if (buffer_.size() + bytes.size() > kBufferBytes) flush();
  if (bytes.size() >= kBufferBytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    flush();
    return;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void OutputFile::flush() {
  file_.writeAll(std::string_view(buffer_.data(), buffer_.size()), target_.string());
  buffer_.clear();
}

void OutputFile::commit() {
  flush();
  file_.close(target_.string());
  // The target may have appeared or changed while the content was written.
  CheckOutputTarget(target_, force_);
  // Without force the rename itself must refuse an existing name, because a file can still appear
  // between the check above and this call.
  const bool renamed = force_ ? std::rename(temporary_.c_str(), target_.c_str()) == 0
                              : RenameWithoutReplacing(temporary_.string(), target_.string());
  if (!renamed) {
    if (errno == EEXIST) throw RunTimeError(err::kFileAlreadyExists, target_.string());
    throwFromErrno(errno, target_.string());
  }
  committed_ = true;
}

}  // namespace melotar::cli
