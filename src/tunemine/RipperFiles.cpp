#include "tunemine/RipperFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/RunTimeError.h"
#include "platform/TemporaryFiles.h"

namespace melotar {

namespace {

constexpr std::size_t kTunBufferBytes = 64 * 1024;
constexpr std::size_t kMostNameBytes = 255;
constexpr std::string_view kTemporarySuffix = ".part-XXXXXX";
constexpr const char* kWhere = "output file";

bool isWorld(const FileStatus& status, const WorldFile& world) {
  return status.identity.device == world.device() && status.identity.inode == world.inode();
}

// A file that cannot be created because a folder on its path is missing is
// "path not found" rather than "file not found".
[[noreturn]] void throwCreateError(int errnoValue, const std::string& path) {
  if (errnoValue == ENOENT) throw RunTimeError(err::kPathNotFound, path);
  throwFromErrno(errnoValue, path);
}

// Where the file is written for the name the user gave: the name itself, or
// what a symbolic link of the user's own leads to. Another user's link (one
// planted in a shared folder) is a bad file name, whatever it leads to.
std::string targetFor(const std::string& path) {
  const FileLook look = LookAtFile(path, LastLink::Refuse);
  if (look.errnoValue != 0) throwCreateError(look.errnoValue, path);
  if (look.status.kind != FileKind::SymbolicLink) return path;
  if (!look.status.ownedByThisUser) throw RunTimeError(err::kBadFileNameOrNumber, path);
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) throwFromErrno(error.value(), path);
  return resolved.string();
}

// What may stand at the name: nothing, or a regular file that is not the
// world and that the user may write.
void checkTarget(const std::string& target, const std::string& path, const WorldFile& world) {
  const FileLook look = LookAtFile(target, LastLink::Refuse);
  if (look.errnoValue != 0) throwCreateError(look.errnoValue, path);
  const FileStatus& status = look.status;
  switch (status.kind) {
    case FileKind::Missing: return;
    case FileKind::Regular: break;
    case FileKind::Directory: throw RunTimeError(err::kPathFileAccessError, path);
    // A link that appeared since the name was looked at.
    case FileKind::SymbolicLink:
    // A FIFO would block the writer for ever, a device is no TUN file.
    case FileKind::Fifo:
    case FileKind::Socket:
    case FileKind::Device: throw RunTimeError(err::kBadFileNameOrNumber, path);
  }
  if (isWorld(status, world)) throw RunTimeError(err::kFileAlreadyOpen, path);
  // No write bit for anyone: read-only on purpose, kept even for root.
  if (!status.anyWriteBit || !MayWrite(target)) throw RunTimeError(err::kPermissionDenied, path);
}

std::string temporaryPattern(const std::string& target) {
  const std::filesystem::path name(target);
  const std::filesystem::path folder = name.has_parent_path() ? name.parent_path() : ".";
  const std::string base = name.filename().string();
  const std::size_t room = kMostNameBytes - kTemporarySuffix.size() - 1;
  return (folder / ("." + base.substr(0, room) + std::string(kTemporarySuffix))).string();
}

}  // namespace

TunFile::TunFile(const std::string& path, const WorldFile& world) : world_(world), buffer_(kTunBufferBytes) {
  if (path.empty()) throw RunTimeError(err::kBadFileName, path);
  target_ = targetFor(path);
  checkTarget(target_, path, world_);
  std::string pattern = temporaryPattern(target_);
  file_ = CreateRegisteredTemporaryFile(pattern, cleanupSlot_);
  if (!file_.isOpen()) throwCreateError(errno, path);
  temporary_ = pattern;
  // Created 0600; it gets the mode an ordinary create would give it.
  file_.setPermissions(0666 & ~ProcessUmask());
}

TunFile::~TunFile() {
  file_ = FileHandle();
  if (!committed_ && !temporary_.empty()) RemoveFile(temporary_.c_str());
  ForgetTemporaryFile(cleanupSlot_);
}

void TunFile::write(std::string_view text) {
  if (text.size() > buffer_.size() - used_) {
    flushBuffer();
    if (text.size() >= buffer_.size()) {
      file_.writeAll(text, kWhere);
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, text.data(), text.size());
  used_ += text.size();
}

void TunFile::flushBuffer() {
  const std::size_t bytes = used_;
  used_ = 0;
  file_.writeAll(std::string_view(buffer_.data(), bytes), kWhere);
}

void TunFile::close() {
  flushBuffer();
  file_.close(kWhere);
  // The name may have changed while the conversion ran.
  checkTarget(target_, target_, world_);
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) throwFromErrno(errno, kWhere);
  committed_ = true;
}

}  // namespace melotar
