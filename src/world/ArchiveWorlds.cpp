#include "world/ArchiveWorlds.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include "world/WorldFileNames.h"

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

ArchiveHandle OpenArchive(const std::string& path, std::string& problem) {
  ArchiveHandle a(archive_read_new());
  if (!a) {
    problem = "out of memory";
    return nullptr;
  }
  archive_read_support_format_zip(a.get());
  if (archive_read_open_filename(a.get(), path.c_str(), kReadBlockBytes) != ARCHIVE_OK) {
    problem = ErrorText(a.get());
    return nullptr;
  }
  return a;
}

enum class MemberRead { Whole, Damaged, ArchiveBroken };

// Reads the current member's data; `problem` says why when not whole.
MemberRead ReadMember(archive* a, std::string& bytes, std::string& problem) {
  bytes.clear();
  char block[kReadBlockBytes];
  for (;;) {
    const la_ssize_t got = archive_read_data(a, block, sizeof block);
    if (got == 0) return MemberRead::Whole;
    if (got < 0) {
      problem = ErrorText(a);
      return got == ARCHIVE_FATAL ? MemberRead::ArchiveBroken : MemberRead::Damaged;
    }
    if (bytes.size() + static_cast<std::size_t>(got) > kMaxMemberBytes) {
      problem = "larger than " + std::to_string(kMaxMemberBytes >> 20) + " MB, not read";
      return MemberRead::Damaged;
    }
    bytes.append(block, static_cast<std::size_t>(got));
  }
}

}  // namespace

int ReadArchiveWorlds(const std::string& archivePath, const ArchiveVisitor& visitor) {
  int worldsRead = 0;
  // Members already handled; after damage that leaves the reader unusable the
  // archive is opened again and these are passed over.
  std::size_t handled = 0;
  for (;;) {
    std::string problem;
    ArchiveHandle a = OpenArchive(archivePath, problem);
    if (!a) {
      visitor.problem("", problem);
      return worldsRead;
    }
    archive_entry* entry = nullptr;
    std::size_t index = 0;
    bool reopen = false;
    for (;;) {
      const int status = archive_read_next_header(a.get(), &entry);
      if (status == ARCHIVE_EOF) return worldsRead;
      if (status == ARCHIVE_FATAL || status == ARCHIVE_RETRY) {
        visitor.problem("", "damaged after " + std::to_string(index) + " members: " + ErrorText(a.get()));
        return worldsRead;
      }
      const std::string member = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
      if (index++ < handled) continue;
      ++handled;
      if (archive_entry_filetype(entry) != AE_IFREG || !IsWorldFileName(member)) continue;
      std::string bytes;
      switch (ReadMember(a.get(), bytes, problem)) {
        case MemberRead::Whole:
          ++worldsRead;
          visitor.world(member, bytes);
          continue;
        case MemberRead::Damaged: visitor.problem(member, problem); continue;
        case MemberRead::ArchiveBroken:
          visitor.problem(member, problem);
          reopen = true;
          break;
      }
      break;
    }
    if (!reopen) return worldsRead;
  }
}

}  // namespace melotar::world
