/*
 * Finds the members of a ZIP archive by searching the file's tail for the end record, following it
 * to the central directory and walking the entries there. Bytes come only through readAt, and each
 * step checks what it got before using it. The answer is all or nothing: one entry that does not
 * fit discards the whole list.
 */
#include "world/ZipDirectory.h"

namespace melotar::world {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kEntryBytes = 46;
constexpr std::uint64_t kTailBytes = 64 * 1024 + kEndRecordBytes;
// A ZIP64 archive marks its counts and offsets with all bits set.
constexpr std::uint16_t kZip64Count = 0xffff;
constexpr std::uint32_t kZip64Offset = 0xffffffff;

// Does no range check, so callers must first make sure that at + 1 lies inside the bytes.
std::uint16_t Le16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::uint32_t Le32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(Le16(bytes, at)) | (static_cast<std::uint32_t>(Le16(bytes, at + 2)) << 16);
}

}  // namespace

std::optional<std::vector<std::uint64_t>> ZipMemberOffsets(const ArchiveBytesAt& readAt, std::uint64_t fileBytes) {
  // The end record is the last one in the file; a comment of up to 64 KiB
  // may follow it.
  const std::uint64_t tailOffset = fileBytes > kTailBytes ? fileBytes - kTailBytes : 0;
  const std::string tail = readAt(tailOffset, static_cast<std::size_t>(fileBytes - tailOffset));
  if (tail.size() < kEndRecordBytes) return std::nullopt;
  // Starts one past the last place a record fits, since the loop lowers it before use: a tail of
  // 22 bytes gives 1, and offset 0 is tested.
  std::size_t end = tail.size() - kEndRecordBytes + 1;
  bool found = false;
  while (end-- > 0) {
    if (Le32(tail, end) == kEndSignature) {
      found = true;
      break;
    }
  }
  if (!found) return std::nullopt;
  const std::uint16_t entries = Le16(tail, end + 10);
  const std::uint32_t directoryBytes = Le32(tail, end + 12);
  const std::uint32_t directoryOffset = Le32(tail, end + 16);
  if (entries == kZip64Count || directoryOffset == kZip64Offset) return std::nullopt;
  // The directory stands before the end record.
  if (static_cast<std::uint64_t>(directoryOffset) + directoryBytes > tailOffset + end) return std::nullopt;
  const std::string directory = readAt(directoryOffset, directoryBytes);
  // A short read would leave entries cut off.
  if (directory.size() != directoryBytes) return std::nullopt;
  std::vector<std::uint64_t> offsets;
  offsets.reserve(entries);
  std::size_t at = 0;
  for (std::uint16_t i = 0; i < entries; ++i) {
    if (at + kEntryBytes > directory.size() || Le32(directory, at) != kEntrySignature) return std::nullopt;
    const std::uint32_t localOffset = Le32(directory, at + 42);
    // Members stand before the directory, so an offset at or past it cannot be right.
    if (localOffset == kZip64Offset || localOffset >= directoryOffset) return std::nullopt;
    offsets.push_back(localOffset);
    // Three variable-length fields follow the fixed 46 bytes; with lengths 8, 0 and 0 the next
    // entry starts 54 bytes on.
    at += kEntryBytes + Le16(directory, at + 28) + Le16(directory, at + 30) + Le16(directory, at + 32);
  }
  return offsets;
}

}  // namespace melotar::world
