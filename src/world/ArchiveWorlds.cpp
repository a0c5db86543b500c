#include "world/ArchiveWorlds.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "world/WorldFileNames.h"
#include "world/ZipDirectory.h"

namespace melotar::world {

namespace {

constexpr std::size_t kReadBlockBytes = 64 * 1024;

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveCloser>;

std::string ErrorText(archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "unreadable";
}

// Read by its central directory, a ZIP names every member and where it
// starts, so members already handled are passed over by a seek. An archive
// whose central directory is lost (cut short) is read as a stream of local
// headers instead, which finds the members before the cut.
ArchiveHandle OpenArchive(const std::string& path, bool streaming, std::string& problem) {
  ArchiveHandle a(archive_read_new());
  if (!a) {
    problem = "out of memory";
    return nullptr;
  }
  if (streaming) {
    archive_read_support_format_zip_streamable(a.get());
  } else {
    archive_read_support_format_zip_seekable(a.get());
  }
  if (archive_read_open_filename(a.get(), path.c_str(), kReadBlockBytes) != ARCHIVE_OK) {
    problem = ErrorText(a.get());
    return nullptr;
  }
  return a;
}

// The member's name as stored; a name stored as UTF-8 (flagged so) that the
// locale cannot convert is taken as UTF-8. Empty when neither can be read.
std::string MemberNameOf(archive_entry* entry) {
  if (const char* name = archive_entry_pathname(entry)) return name;
  if (const char* name = archive_entry_pathname_utf8(entry)) return name;
  return {};
}

// The archive file for reads at any offset, and a libarchive stream over it
// from one member's local header on.
class ArchiveFile {
 public:
  explicit ArchiveFile(const std::string& path) : in_(path, std::ios::binary) {
    if (in_) {
      in_.seekg(0, std::ios::end);
      sizeBytes_ = static_cast<std::uint64_t>(in_.tellg());
    }
  }
  bool opened() const { return static_cast<bool>(in_); }
  std::uint64_t sizeBytes() const { return sizeBytes_; }

  std::string readAt(std::uint64_t offset, std::size_t bytes) {
    std::string out(bytes, '\0');
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(out.data(), static_cast<std::streamsize>(bytes));
    out.resize(static_cast<std::size_t>(std::max<std::streamsize>(in_.gcount(), 0)));
    return out;
  }

  // A handle that reads the members from `offset` on as a stream.
  ArchiveHandle openAt(std::uint64_t offset) {
    position_ = offset;
    ArchiveHandle a(archive_read_new());
    if (!a) return nullptr;
    archive_read_support_format_zip_streamable(a.get());
    if (archive_read_open(a.get(), this, nullptr, &ArchiveFile::readBlock, nullptr) != ARCHIVE_OK) return nullptr;
    return a;
  }

 private:
  static la_ssize_t readBlock(archive*, void* self, const void** buffer) {
    auto* file = static_cast<ArchiveFile*>(self);
    file->block_ = file->readAt(file->position_, kReadBlockBytes);
    file->position_ += file->block_.size();
    *buffer = file->block_.data();
    return static_cast<la_ssize_t>(file->block_.size());
  }

  std::ifstream in_;
  std::uint64_t sizeBytes_ = 0;
  std::uint64_t position_ = 0;
  std::string block_;
};

enum class MemberRead { Whole, Damaged, ArchiveBroken };

// Reads the current member's data; `problem` says why when not whole.
MemberRead ReadMember(archive* a, std::string& bytes, std::string& problem) {
  bytes.clear();
  std::string block(kReadBlockBytes, '\0');
  for (;;) {
    const la_ssize_t got = archive_read_data(a, block.data(), block.size());
    if (got == 0) return MemberRead::Whole;
    if (got < 0) {
      problem = ErrorText(a);
      return got == ARCHIVE_FATAL ? MemberRead::ArchiveBroken : MemberRead::Damaged;
    }
    if (bytes.size() + static_cast<std::size_t>(got) > kMaxMemberBytes) {
      problem = "larger than " + std::to_string(kMaxMemberBytes >> 20) + " MB, not read";
      return MemberRead::Damaged;
    }
    bytes.append(block.data(), static_cast<std::size_t>(got));
  }
}

// libarchive converts a name flagged as UTF-8 to the locale's character set;
// under the C locale that fails and the name is lost. While an archive is
// read, this thread's character set is UTF-8, so such names convert; names
// without the flag pass as their bytes whatever the locale.
class Utf8Names {
 public:
  Utf8Names() : utf8_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
    if (utf8_ != static_cast<locale_t>(nullptr)) previous_ = ::uselocale(utf8_);
  }
  ~Utf8Names() {
    if (utf8_ == static_cast<locale_t>(nullptr)) return;
    ::uselocale(previous_);
    ::freelocale(utf8_);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  locale_t utf8_;
  locale_t previous_ = static_cast<locale_t>(nullptr);
};

// Walks the world members of an archive; `wanted` decides per member whether
// its data is read. Damage that leaves the reader unusable opens the archive
// again and passes over the members already handled.
// Reads the member at one local header offset: its name, and its data when
// `wanted`. A member that cannot be read is reported; it never stops the rest.
bool VisitMemberAt(ArchiveFile& file, std::uint64_t offset, std::size_t index, const ArchiveVisitor& visitor,
                   const std::function<bool(const std::string&)>& wanted) {
  ArchiveHandle a = file.openAt(offset);
  archive_entry* entry = nullptr;
  const int status = a ? archive_read_next_header(a.get(), &entry) : ARCHIVE_FATAL;
  if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
    visitor.problem("", "member " + std::to_string(index + 1) + ": " + (a ? ErrorText(a.get()) : "unreadable"));
    return false;
  }
  const std::string member = MemberNameOf(entry);
  if (member.empty()) {
    visitor.problem("", "member " + std::to_string(index + 1) + ": its name cannot be read");
    return false;
  }
  if (archive_entry_filetype(entry) != AE_IFREG || !IsWorldFileName(member)) return false;
  if (visitor.member) visitor.member(member, static_cast<std::uint64_t>(archive_entry_size(entry)), offset);
  if (!visitor.world || (wanted && !wanted(member))) return false;
  std::string bytes;
  std::string problem;
  if (ReadMember(a.get(), bytes, problem) != MemberRead::Whole) {
    visitor.problem(member, problem);
    return false;
  }
  visitor.world(member, bytes);
  return true;
}

int WalkArchive(const std::string& archivePath, const ArchiveVisitor& visitor,
                const std::function<bool(const std::string&)>& wanted) {
  // Only a regular file is opened: a FIFO of that name would block the read.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(archivePath, ec)) {
    visitor.problem("", ec ? ec.message() : "not a regular file");
    return 0;
  }
  const Utf8Names utf8Names;
  ArchiveFile file(archivePath);
  if (!file.opened()) {
    visitor.problem("", "cannot be opened");
    return 0;
  }
  // Each member is read from its own offset, so damage in one costs nothing
  // for the next: the time stays linear in the number of members.
  const std::optional<std::vector<std::uint64_t>> offsets = ZipMemberOffsets(
      [&](std::uint64_t offset, std::size_t bytes) { return file.readAt(offset, bytes); }, file.sizeBytes());
  if (offsets) {
    int worldsRead = 0;
    for (std::size_t index = 0; index < offsets->size(); ++index) {
      if (VisitMemberAt(file, (*offsets)[index], index, visitor, wanted)) ++worldsRead;
    }
    return worldsRead;
  }
  int worldsRead = 0;
  std::size_t handled = 0;
  bool streaming = false;
  for (;;) {
    std::string problem;
    ArchiveHandle a = OpenArchive(archivePath, streaming, problem);
    if (!a && !streaming && handled == 0) {
      streaming = true;
      continue;
    }
    if (!a) {
      visitor.problem("", problem);
      return worldsRead;
    }
    archive_entry* entry = nullptr;
    bool reopen = false;
    for (std::size_t index = 0; !reopen; ++index) {
      const int status = archive_read_next_header(a.get(), &entry);
      if (status == ARCHIVE_EOF) return worldsRead;
      if ((status == ARCHIVE_FATAL || status == ARCHIVE_RETRY) && !streaming && index == 0) {
        streaming = true;
        reopen = true;
        continue;
      }
      if (status == ARCHIVE_FATAL || status == ARCHIVE_RETRY) {
        visitor.problem("", "damaged after " + std::to_string(index) + " members: " + ErrorText(a.get()));
        return worldsRead;
      }
      if (index < handled) continue;
      ++handled;
      const std::string member = MemberNameOf(entry);
      if (member.empty()) {
        visitor.problem("", "member " + std::to_string(index + 1) + ": its name cannot be read");
        continue;
      }
      if (archive_entry_filetype(entry) != AE_IFREG || !IsWorldFileName(member)) continue;
      if (visitor.member) visitor.member(member, static_cast<std::uint64_t>(archive_entry_size(entry)), std::nullopt);
      if (!visitor.world || (wanted && !wanted(member))) continue;
      std::string bytes;
      switch (ReadMember(a.get(), bytes, problem)) {
        case MemberRead::Whole:
          ++worldsRead;
          visitor.world(member, bytes);
          break;
        case MemberRead::Damaged: visitor.problem(member, problem); break;
        case MemberRead::ArchiveBroken:
          visitor.problem(member, problem);
          reopen = true;
          break;
      }
    }
  }
}

}  // namespace

int ReadArchiveWorlds(const std::string& archivePath, const ArchiveVisitor& visitor) {
  return WalkArchive(archivePath, visitor, {});
}

std::vector<ArchiveMember> ListArchiveWorlds(const std::string& archivePath, std::vector<std::string>* problems) {
  std::vector<ArchiveMember> members;
  ArchiveVisitor visitor;
  visitor.member = [&](const std::string& name, std::uint64_t sizeBytes, std::optional<std::uint64_t> offset) {
    members.push_back({name, sizeBytes, offset});
  };
  visitor.problem = [&](const std::string& member, const std::string& problem) {
    if (problems) problems->push_back(member.empty() ? problem : member + ": " + problem);
  };
  WalkArchive(archivePath, visitor, {});
  return members;
}

std::string ReadArchiveWorld(const std::string& archivePath, const ArchiveMember& member) {
  std::error_code ec;
  if (!member.localOffset || !std::filesystem::is_regular_file(archivePath, ec))
    return ReadArchiveWorld(archivePath, member.name);
  const Utf8Names utf8Names;
  ArchiveFile file(archivePath);
  std::string found;
  std::string problem = "no world " + member.name + " in it";
  ArchiveVisitor visitor;
  visitor.world = [&](const std::string&, std::string_view bytes) { found.assign(bytes); };
  visitor.problem = [&](const std::string&, const std::string& text) { problem = text; };
  if (!file.opened() || !VisitMemberAt(file, *member.localOffset, 0, visitor, {})) throw std::runtime_error(problem);
  return found;
}

std::string ReadArchiveWorld(const std::string& archivePath, const std::string& member) {
  std::string found;
  std::string problem = "no world " + member + " in it";
  bool read = false;
  ArchiveVisitor visitor;
  visitor.world = [&](const std::string&, std::string_view bytes) {
    found.assign(bytes);
    read = true;
  };
  visitor.problem = [&](const std::string& name, const std::string& text) {
    if (!read && (name.empty() || name == member)) problem = name.empty() ? text : name + ": " + text;
  };
  WalkArchive(archivePath, visitor, [&](const std::string& name) { return !read && name == member; });
  if (!read) throw std::runtime_error(problem);
  return found;
}

}  // namespace melotar::world
