/*
 * Locates a ZIP's central directory from the tail of the archive, groups its entries by the local
 * header offset they give, then reads each of those headers to compare the names. All bytes come
 * through the `read` callback, which may return fewer than asked, so each fixed-size record has
 * its length checked before its fields are decoded. A directory that cannot be found or parsed
 * yields an empty result, not an error.
 */
#include "world/ArchiveDirectory.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

namespace melotar::world {

namespace {

constexpr std::string_view kLocalHeader = "PK\x03\x04";
constexpr std::string_view kDirectoryEntry = "PK\x01\x02";
constexpr std::string_view kEndRecord = "PK\x05\x06";
constexpr std::string_view kZip64Locator = "PK\x06\x07";
constexpr std::string_view kZip64EndRecord = "PK\x06\x06";
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kLongestComment = 0xFFFF;
// All ones in a 32-bit field means the real value stands in a ZIP64 structure.
constexpr std::uint32_t kInZip64Extra = 0xFFFFFFFF;

// Decodes least significant byte first: bytes 34 12 (hex) with width 2 give 0x1234. The unsigned
// char cast keeps bytes above 0x7F from sign-extending into the value. Callers must have checked
// that `at + width` lies within `bytes`.
std::uint64_t Little(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t k = width; k-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
  return value;
}

struct DirectorySpan {
  std::uint64_t offset = 0;
  std::uint64_t bytes = 0;
};

// The ZIP64 end record's directory, through the locator just before the end
// record at `endAt`.
std::optional<DirectorySpan> Zip64Directory(std::uint64_t endAt, const ReadArchiveBytes& read) {
  // The locator takes 20 bytes, so without this test the unsigned subtraction below would wrap.
  if (endAt < 20) return std::nullopt;
  const std::string locator = read(endAt - 20, 20);
  if (locator.size() < 20 || locator.compare(0, 4, kZip64Locator) != 0) return std::nullopt;
  const std::string record = read(Little(locator, 8, 8), 56);
  if (record.size() < 56 || record.compare(0, 4, kZip64EndRecord) != 0) return std::nullopt;
  return DirectorySpan{Little(record, 48, 8), Little(record, 40, 8)};
}

// The directory the last end record names, looked for from the archive's
// end back over the longest comment, as libarchive looks for it.
std::optional<DirectorySpan> FindDirectory(std::uint64_t archiveBytes, const ReadArchiveBytes& read) {
  if (archiveBytes < kEndRecordBytes) return std::nullopt;
  // Taking the smaller value stops the start at 0: a 100-byte archive is read whole, one of
  // 100,000 bytes from 34,443 on.
  const std::uint64_t from = archiveBytes - std::min<std::uint64_t>(archiveBytes, kEndRecordBytes + kLongestComment);
  const std::string tail = read(from, static_cast<std::size_t>(archiveBytes - from));
  if (tail.size() < kEndRecordBytes) return std::nullopt;
  // Counts down to and including 0 without the unsigned index wrapping; a tail of exactly 22 bytes
  // gets one try, at 0.
  for (std::size_t at = tail.size() - kEndRecordBytes + 1; at-- > 0;) {
    if (tail.compare(at, 4, kEndRecord) != 0) continue;
    DirectorySpan span{Little(tail, at + 16, 4), Little(tail, at + 12, 4)};
    if (span.offset == kInZip64Extra || span.bytes == kInZip64Extra) {
      const std::optional<DirectorySpan> wide = Zip64Directory(from + at, read);
      if (!wide) return std::nullopt;
      span = *wide;
    }
    // The first test must come first: it keeps the subtraction from wrapping, and subtracting
    // avoids a sum of offset and size that could overflow. It also bounds the later read of the
    // directory by the archive's size.
    if (span.offset > archiveBytes || span.bytes > archiveBytes - span.offset) return std::nullopt;
    return span;
  }
  return std::nullopt;
}

// The local header offset a ZIP64 extra holds, after the sizes it also holds.
std::optional<std::uint64_t> Zip64Offset(std::string_view extra, bool size, bool packed) {
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const std::uint64_t id = Little(extra, at, 2);
    const auto length = static_cast<std::size_t>(Little(extra, at + 2, 2));
    if (at + 4 + length > extra.size()) return std::nullopt;
    if (id == 1) {
      // Each size is present, 8 bytes wide, only when its 32-bit field was all ones. With both,
      // the offset starts at 4 + 8 + 8 = 20, so the extra's length must be at least 24.
      const std::size_t field = 4 + (size ? 8 : 0) + (packed ? 8 : 0);
      if (field + 8 > 4 + length) return std::nullopt;
      return Little(extra, at + field, 8);
    }
    at += 4 + length;
  }
  return std::nullopt;
}

// The names of the directory's entries by the local header they point at;
// nothing when an entry cannot be read.
std::map<std::uint64_t, std::vector<std::string>> EntriesByLocalHeader(std::string_view directory) {
  std::map<std::uint64_t, std::vector<std::string>> entries;
  for (std::size_t at = 0; at + 46 <= directory.size();) {
    // One bad entry discards those already gathered, so a half-parsed directory is never compared.
    if (directory.compare(at, 4, kDirectoryEntry) != 0) return {};
    const auto nameBytes = static_cast<std::size_t>(Little(directory, at + 28, 2));
    const auto extraBytes = static_cast<std::size_t>(Little(directory, at + 30, 2));
    const auto commentBytes = static_cast<std::size_t>(Little(directory, at + 32, 2));
    // Checked before the name and extra are cut out, and it ensures the step at the loop's end
    // stays within the directory.
    if (at + 46 + nameBytes + extraBytes + commentBytes > directory.size()) return {};
    std::uint64_t offset = Little(directory, at + 42, 4);
    if (offset == kInZip64Extra) {
      const std::optional<std::uint64_t> wide =
          Zip64Offset(directory.substr(at + 46 + nameBytes, extraBytes), Little(directory, at + 24, 4) == kInZip64Extra,
                      Little(directory, at + 20, 4) == kInZip64Extra);
      if (!wide) return {};
      offset = *wide;
    }
    // Entries that share an offset collect in one list, in directory order; a list longer than one
    // is how the caller spots sharing.
    entries[offset].emplace_back(directory.substr(at + 46, nameBytes));
    at += 46 + nameBytes + extraBytes + commentBytes;
  }
  return entries;
}

}  // namespace

std::vector<DirectoryDisagreement> DirectoryDisagreements(std::uint64_t archiveBytes, const ReadArchiveBytes& read) {
  const std::optional<DirectorySpan> span = FindDirectory(archiveBytes, read);
  if (!span) return {};
  const std::string directory = read(span->offset, static_cast<std::size_t>(span->bytes));
  std::vector<DirectoryDisagreement> found;
  for (const auto& [offset, names] : EntriesByLocalHeader(directory)) {
    const std::string head = read(offset, 30);
    if (head.size() < 30 || head.compare(0, 4, kLocalHeader) != 0) continue;  // libarchive reports it
    const std::string localName = read(offset + 30, static_cast<std::size_t>(Little(head, 26, 2)));
    if (names.size() > 1) {
      found.push_back({localName, std::to_string(names.size()) + " directory entries share its data; read once"});
    }
    // Only the first differing name is told, and one header can yield both reports: entries a.zzt
    // and b.zzt on a header named a.zzt give the sharing line and one naming b.zzt.
    const auto other = std::find_if(names.begin(), names.end(), [&](const std::string& n) { return n != localName; });
    if (other != names.end()) {
      found.push_back({localName, "the directory names it " + *other + "; listed by its local header's name"});
    }
  }
  return found;
}

}  // namespace melotar::world
