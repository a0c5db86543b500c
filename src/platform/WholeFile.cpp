#include "platform/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <span>
#include <system_error>

#include "platform/EndingSignals.h"
#include "platform/TemporaryFiles.h"

namespace melotar {
namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
constexpr std::size_t kMostNameBytes = 255;
constexpr std::string_view kTemporarySuffix = ".part-XXXXXX";
constexpr std::size_t kFirstBytes = 64;

int NumberFor(TargetProblem problem) {
  switch (problem) {
    case TargetProblem::MissingFolder: return err::kPathNotFound;
    case TargetProblem::Directory: return err::kPathFileAccessError;
    case TargetProblem::NotRegular:
    case TargetProblem::ForeignLink: return err::kBadFileNameOrNumber;
    case TargetProblem::IsInput: return err::kFileAlreadyOpen;
    case TargetProblem::Exists:
    case TargetProblem::NotReplaceable: return err::kFileAlreadyExists;
    case TargetProblem::ReadOnly: return err::kPermissionDenied;
  }
  return err::kPathFileAccessError;
}

// A name that is not found when looking at it or creating beside it is a
// folder on its path that is missing.
[[noreturn]] void ThrowCreateError(int errnoValue, const std::string& name) {
  if (errnoValue == ENOENT) throw TargetRefused(TargetProblem::MissingFolder, name);
  throwFromErrno(errnoValue, name);
}

std::string FirstBytesOf(const std::string& target) {
  OpenedRegularFile opened = OpenRegularFile(target, FileAccess::Read, LastLink::Refuse);
  if (!opened.handle.isOpen()) return {};
  std::string bytes(kFirstBytes, '\0');
  bytes.resize(opened.handle.readAt(0, std::span<char>(bytes.data(), bytes.size()), target));
  return bytes;
}

// What stands where the file goes: nothing, or a regular file that the rules
// let this file replace.
FileStatus CheckTarget(const std::string& target, const std::string& name, const WholeFileRules& rules) {
  const FileLook look = LookAtFile(target, LastLink::Refuse);
  if (look.errnoValue != 0) ThrowCreateError(look.errnoValue, name);
  const FileStatus& status = look.status;
  switch (status.kind) {
    case FileKind::Missing: return status;
    case FileKind::Regular: break;
    case FileKind::Directory: throw TargetRefused(TargetProblem::Directory, name);
    // A link here is one that appeared since the name was looked at; a FIFO
    // would hold the writer for ever, and a device is no file of ours.
    case FileKind::SymbolicLink:
    case FileKind::Fifo:
    case FileKind::Socket:
    case FileKind::Device: throw TargetRefused(TargetProblem::NotRegular, name);
  }
  if (std::find(rules.inputs.begin(), rules.inputs.end(), status.identity) != rules.inputs.end())
    throw TargetRefused(TargetProblem::IsInput, name);
  if (!rules.replace) throw TargetRefused(TargetProblem::Exists, name);
  // No write bit for anyone: read-only on purpose, kept even for root.
  if (!status.anyWriteBit || !MayWrite(target)) throw TargetRefused(TargetProblem::ReadOnly, name);
  if (rules.replaceable && !rules.replaceable(FirstBytesOf(target)))
    throw TargetRefused(TargetProblem::NotReplaceable, name);
  return status;
}

// Where the file goes for the name: the name itself, or what a symbolic link
// of the user's own leads to, link by link (a dangling one names the file to
// make). Another user's link on the way is refused, whatever it leads to.
std::string ResolveName(const std::string& name, const WholeFileRules& rules) {
  constexpr int kMostLinks = 40;
  if (name.empty()) throw RunTimeError(err::kBadFileName, name);
  std::filesystem::path target(name);
  for (int links = 0;; ++links) {
    const FileLook look = LookAtFile(target.string(), LastLink::Refuse);
    if (look.errnoValue != 0) ThrowCreateError(look.errnoValue, name);
    if (look.status.kind != FileKind::SymbolicLink) return target.string();
    if (!look.status.ownedByThisUser) throw TargetRefused(TargetProblem::ForeignLink, name);
    if (!rules.replace) throw TargetRefused(TargetProblem::Exists, name);
    if (links == kMostLinks) throwFromErrno(ELOOP, name);
    std::error_code error;
    const std::filesystem::path next = std::filesystem::read_symlink(target, error);
    if (error) throwFromErrno(error.value(), name);
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
}

// The new file's mode: that of the file it replaces (its group too, where
// the user may give it), else what an ordinary create gives.
void TakeModeOf(FileHandle& file, const FileStatus& replaced) {
  if (replaced.kind != FileKind::Regular) {
    file.setPermissions(0666 & ~ProcessUmask());
    return;
  }
  file.setGroup(replaced.group);
  file.setPermissions(replaced.permissions);
}

}  // namespace

TargetRefused::TargetRefused(TargetProblem problem, const std::string& name)
    : RunTimeError(NumberFor(problem), name), problem_(problem) {}

std::string CheckWholeFileTarget(const std::string& name, const WholeFileRules& rules) {
  std::string target = ResolveName(name, rules);
  CheckTarget(target, name, rules);
  return target;
}

std::string TemporaryNameFor(const std::string& target) {
  const std::filesystem::path path(target);
  const std::string base = path.filename().string();
  const std::size_t room = kMostNameBytes - kTemporarySuffix.size() - 1;
  const std::string name = "." + base.substr(0, room) + std::string(kTemporarySuffix);
  return path.has_parent_path() ? (path.parent_path() / name).string() : name;
}

WholeFile::WholeFile(const std::string& name, WholeFileRules rules) : name_(name), rules_(std::move(rules)) {
  target_ = ResolveName(name_, rules_);
  const FileStatus replaced = CheckTarget(target_, name_, rules_);
  std::string pattern = TemporaryNameFor(target_);
  // A recording kept on an ending signal replaces only what it was allowed
  // to replace when it began.
  const KeptOnEnding kept{rules_.keptOnEnding ? target_ : std::string(), replaced.kind == FileKind::Regular};
  file_ = CreateRegisteredTemporaryFile(pattern, cleanupSlot_, kept);
  if (!file_.isOpen()) ThrowCreateError(errno, name_);
  temporary_ = pattern;
  TakeModeOf(file_, replaced);
  buffer_.reserve(kBufferBytes);
}

WholeFile::~WholeFile() {
  file_ = FileHandle();
  if (!committed_ && !temporary_.empty()) RemoveFile(temporary_.c_str());
  ForgetTemporaryFile(cleanupSlot_);
}

void WholeFile::write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferBytes) flush();
  if (bytes.size() >= kBufferBytes) {
    file_.writeAll(bytes, name_);
    return;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void WholeFile::flush() {
  file_.writeAll(std::string_view(buffer_.data(), buffer_.size()), name_);
  buffer_.clear();
}

void WholeFile::commit() {
  flush();
  // The name may have changed while the content was written.
  const FileStatus replaced = CheckTarget(target_, name_, rules_);
  TakeModeOf(file_, replaced);
  file_.close(name_);
  // Where nothing stood, nothing that appears after the look is replaced.
  const bool renamed = replaced.kind == FileKind::Regular ? RenameOver(temporary_.c_str(), target_.c_str())
                                                          : RenameWithoutReplacing(temporary_.c_str(), target_.c_str());
  if (!renamed) {
    // The ending signals' handler may have removed the file meanwhile.
    ending_signals::WaitIfEnding();
    if (errno == EEXIST) throw TargetRefused(TargetProblem::Exists, name_);
    throwFromErrno(errno, name_);
  }
  committed_ = true;
}

}  // namespace melotar
