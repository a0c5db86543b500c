/*
 * Both in-memory sources serve their bytes through one clamped copy. Sequential reads pass their
 * own position and then advance it by what was copied, while reads at an offset leave it alone, so
 * the two kinds can be mixed freely.
 */
#include "common/ByteSource.h"

#include <algorithm>
#include <cstring>

#include "common/RunTimeError.h"

namespace melotar {
namespace {

std::size_t copyFrom(std::string_view bytes, std::uint64_t offset, std::span<char> into) {
  // Checked before the subtraction below, which is unsigned and would wrap for an offset past the
  // end.
  if (offset >= bytes.size()) return 0;
  const std::size_t count = std::min<std::size_t>(into.size(), bytes.size() - offset);
  if (count > 0) std::memcpy(into.data(), bytes.data() + offset, count);
  return count;
}

}  // namespace

std::size_t MemoryByteSource::read(std::span<char> into) {
  const std::size_t count = copyFrom(bytes_, pos_, into);
  pos_ += count;
  return count;
}

std::size_t MemoryByteSource::readAt(std::uint64_t offset, std::span<char> into) {
  return copyFrom(bytes_, offset, into);
}

std::size_t MemoryCollection::read(std::span<char> into) {
  const std::size_t count = copyFrom(bytes_, pos_, into);
  pos_ += count;
  return count;
}

std::size_t MemoryCollection::readAt(std::uint64_t offset, std::span<char> into) {
  return copyFrom(bytes_, offset, into);
}

std::unique_ptr<ByteAppend> MemoryCollection::beginAppend() { throw RunTimeError(err::kPermissionDenied, name_); }

}  // namespace melotar
