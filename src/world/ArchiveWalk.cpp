#include "world/ArchiveWalk.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <chrono>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "common/LineEnds.h"
#include "world/ArchiveDirectory.h"
#include "world/WorldFileNames.h"

namespace melotar::world {

namespace {

constexpr std::size_t kReadBlockBytes = 64 * 1024;

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveCloser>;

// libarchive's message, without the line end some of them carry.
std::string ErrorText(archive* a) {
  const char* text = archive_error_string(a);
  std::string line = text != nullptr ? text : "unreadable";
  while (!line.empty() && (IsLineEndByte(line.back()) || line.back() == ' ')) line.pop_back();
  return line.empty() ? "unreadable" : line;
}

// Seekable, the reader takes each member from the central directory and
// passes over data by seeking. An archive whose directory is lost (cut
// short) or lists nothing (a false end record in a comment) is read as a
// stream of local headers instead, which finds the members before the cut.
// Where an archive's bytes come from: a file, or memory when `inMemory`.
struct ArchiveSource {
  std::string path;
  std::string_view bytes;
  bool inMemory = false;
};

ArchiveHandle OpenArchive(const ArchiveSource& source, bool streaming, std::string& problem) {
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
  const int opened = source.inMemory ? archive_read_open_memory(a.get(), source.bytes.data(), source.bytes.size())
                                     : archive_read_open_filename(a.get(), source.path.c_str(), kReadBlockBytes);
  if (opened != ARCHIVE_OK) {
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

// What a member that is no regular file is, for the line that reports it.
std::string KindOf(mode_t type) {
  switch (type) {
    case AE_IFLNK: return "a symbolic link";
    case AE_IFDIR: return "a folder";
    case AE_IFCHR:
    case AE_IFBLK: return "a device";
    case AE_IFIFO: return "a FIFO";
    default: return "not a regular file";
  }
}

// A name made for a world, also with the "/" that marks a folder.
bool HasWorldName(std::string name) {
  while (!name.empty() && name.back() == '/') name.pop_back();
  return IsWorldFileName(name);
}

// Calls the visitor's heartbeat at the first member, then whenever
// kHeartbeatEvery has passed since the last call.
class Heartbeat {
 public:
  explicit Heartbeat(const std::function<void()>& beat) : beat_(beat) {}
  void operator()() {
    if (!beat_) return;
    const auto now = std::chrono::steady_clock::now();
    if (last_ && now - *last_ < kHeartbeatEvery) return;
    last_ = now;
    beat_();
  }

 private:
  const std::function<void()>& beat_;
  std::optional<std::chrono::steady_clock::time_point> last_;
};

// The bytes a walk may still inflate, and the member being read.
class MemberReader {
 public:
  MemberReader(std::uint64_t budgetBytes, Heartbeat& heartbeat) : budgetBytes_(budgetBytes), heartbeat_(heartbeat) {}
  bool budgetSpent() const { return budgetBytes_ == 0; }
  Heartbeat& heartbeat() { return heartbeat_; }

  // Reads the current member's data whole into `bytes`; `problem` says why
  // when it cannot.
  bool read(archive* a, std::string& bytes, std::string& problem) {
    bytes.clear();
    std::string block(kReadBlockBytes, '\0');
    for (;;) {
      heartbeat_();
      const la_ssize_t got = archive_read_data(a, block.data(), block.size());
      if (got == 0) return true;
      if (got < 0) {
        problem = ErrorText(a);
        return false;
      }
      const auto gotBytes = static_cast<std::size_t>(got);
      if (bytes.size() + gotBytes > kMaxMemberBytes) {
        problem = "larger than " + std::to_string(kMaxMemberBytes >> 20) + " MB, not read";
        return false;
      }
      if (gotBytes > budgetBytes_) {
        budgetBytes_ = 0;
        problem = "the archive inflates to more than " + std::to_string(kMostInflatedPerByte) +
                  " times its size; the rest is not read";
        return false;
      }
      budgetBytes_ -= gotBytes;
      bytes.append(block.data(), gotBytes);
    }
  }

 private:
  std::uint64_t budgetBytes_;
  Heartbeat& heartbeat_;
};

struct WalkState {
  int worldsRead = 0;
  std::size_t members = 0;       // every member met, worlds or not
  std::size_t worldMembers = 0;  // world members met, read or not
  bool archiveInside = false;    // a ZIP among the members
  bool reachedEnd = false;       // the walk met the archive's end
  std::int64_t dataEnd = 0;      // where the last member's data ended
};

enum class Step { Next, Stop };

// Handles the member whose header was just read.
// `warning` is what libarchive said of the member's header, such as a
// local header that disagrees with the directory; it is told with a read
// that fails.
Step VisitMember(archive* a, archive_entry* entry, bool streaming, const std::string& warning, WalkState& state,
                 MemberReader& reader, const ArchiveVisitor& visitor, const ArchiveWalk& walk) {
  const std::size_t place = state.members++;
  const std::int64_t dataStart = archive_filter_bytes(a, -1);
  const std::string name = MemberNameOf(entry);
  if (name.empty()) {
    visitor.problem("", "member " + std::to_string(place + 1) + ": its name cannot be read");
    return Step::Next;
  }
  const bool archiveName = IsArchiveFileName(name);
  if (archiveName) {
    state.archiveInside = true;
    if (visitor.archive) {
      visitor.archive(
          ArchiveMember{name, static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0)), place});
    }
  }
  if (!HasWorldName(name) && !(walk.readArchives && archiveName)) return Step::Next;
  ++state.worldMembers;
  const auto type = static_cast<mode_t>(archive_entry_filetype(entry));
  if (type != AE_IFREG) {
    visitor.problem(name, KindOf(type) + ", not read as a world");
    return Step::Next;
  }
  // The reader meets members in the order of their data; one that starts
  // before the last one ended lies inside it.
  if (!streaming && dataStart < state.dataEnd) {
    visitor.problem(name, "its data lies inside another member's, not read");
    return Step::Next;
  }
  const ArchiveMember member{name, static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0)),
                             place};
  if (visitor.member) visitor.member(member);
  if (!visitor.world || (walk.wanted && !walk.wanted(member))) return Step::Next;
  if (archive_entry_is_encrypted(entry) != 0) {
    visitor.problem(name, "encrypted, not read");
    return Step::Next;
  }
  std::string bytes;
  std::string problem;
  if (!reader.read(a, bytes, problem)) {
    visitor.problem(name, warning.empty() ? problem : problem + " (" + warning + ")");
    return reader.budgetSpent() ? Step::Stop : Step::Next;
  }
  ++state.worldsRead;
  visitor.world(member, bytes);
  return Step::Next;
}

// One walk in one mode; false when the seekable reader found nothing it
// could use, so the walk is made again as a stream.
bool WalkIn(const ArchiveSource& source, bool streaming, WalkState& state, MemberReader& reader,
            const ArchiveVisitor& visitor, const ArchiveWalk& walk) {
  std::string problem;
  ArchiveHandle a = OpenArchive(source, streaming, problem);
  if (!a) {
    if (!streaming) return false;
    visitor.problem("", problem);
    return true;
  }
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(a.get(), &entry);
    if (status == ARCHIVE_EOF) {
      state.reachedEnd = true;
      return streaming || state.members > 0;
    }
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
      if (!streaming && state.members == 0) return false;
      visitor.problem("", "damaged after " + std::to_string(state.members) + " members: " + ErrorText(a.get()));
      return true;
    }
    reader.heartbeat()();
    const std::string warning = status == ARCHIVE_WARN ? ErrorText(a.get()) : std::string();
    if (VisitMember(a.get(), entry, streaming, warning, state, reader, visitor, walk) == Step::Stop) return true;
    if (walk.done && walk.done()) return true;
    archive_read_data_skip(a.get());
    state.dataEnd = archive_filter_bytes(a.get(), -1);
  }
}

// After a whole walk of the directory: the entries libarchive kept quiet
// about (see ArchiveDirectory.h).
void TellDisagreements(const ArchiveSource& source, std::uint64_t archiveBytes, const ArchiveVisitor& visitor) {
  std::ifstream file;
  if (!source.inMemory) file.open(source.path, std::ios::binary);
  const ReadArchiveBytes read = [&](std::uint64_t offset, std::size_t length) {
    if (source.inMemory) {
      return offset < source.bytes.size() ? std::string(source.bytes.substr(offset, length)) : std::string();
    }
    std::string bytes(length, '\0');
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(bytes.data(), static_cast<std::streamsize>(length));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return bytes;
  };
  for (const DirectoryDisagreement& found : DirectoryDisagreements(archiveBytes, read)) {
    visitor.problem(found.member, found.problem);
  }
}

// Both walks of one source, the stream only when the seekable reader found
// nothing it could use.
int WalkSource(const ArchiveSource& source, std::uint64_t archiveBytes, const ArchiveVisitor& visitor,
               const ArchiveWalk& walk) {
  const Utf8Names utf8Names;
  Heartbeat heartbeat(visitor.heartbeat);
  MemberReader reader(archiveBytes * kMostInflatedPerByte, heartbeat);
  WalkState state;
  if (WalkIn(source, false, state, reader, visitor, walk)) {
    if (state.reachedEnd) TellDisagreements(source, archiveBytes, visitor);
  } else {
    state = WalkState{};
    WalkIn(source, true, state, reader, visitor, walk);
  }
  if (state.reachedEnd && state.worldMembers == 0) {
    visitor.problem("", std::string(kNoWorldInArchive) +
                            (state.archiveInside ? " (archives inside an archive are not opened)" : ""));
  }
  return state.worldsRead;
}

}  // namespace

int WalkArchive(const std::string& archivePath, const ArchiveVisitor& visitor, const ArchiveWalk& walk) {
  // Only a regular file is opened: a FIFO of that name would block the read.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(archivePath, ec)) {
    visitor.problem("", ec ? ec.message() : "not a regular file");
    return 0;
  }
  const std::uint64_t archiveBytes = std::filesystem::file_size(archivePath, ec);
  return WalkSource(ArchiveSource{archivePath, {}, false}, ec ? 0 : archiveBytes, visitor, walk);
}

int WalkArchiveBytes(std::string_view archiveBytes, const ArchiveVisitor& visitor, const ArchiveWalk& walk) {
  return WalkSource(ArchiveSource{{}, archiveBytes, true}, archiveBytes.size(), visitor, walk);
}

}  // namespace melotar::world
