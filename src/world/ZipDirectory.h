#pragma once
// Where each member of a ZIP archive starts, from its central directory, so
// that one member can be read without reading (or failing on) the members
// before it. Only the plain ZIP layout is read; an archive without a central
// directory (cut short), with ZIP64 fields, or with a directory that does not
// fit the file gives nothing, and callers read it as a stream instead.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace melotar::world {

// Reads up to `bytes` bytes of the archive at `offset` (fewer at its end).
using ArchiveBytesAt = std::function<std::string(std::uint64_t offset, std::size_t bytes)>;

// The file offsets of the members' local headers, in directory order;
// nothing when the central directory cannot be used.
std::optional<std::vector<std::uint64_t>> ZipMemberOffsets(const ArchiveBytesAt& readAt, std::uint64_t fileBytes);

}  // namespace melotar::world
