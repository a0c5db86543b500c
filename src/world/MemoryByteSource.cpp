/*
 * Copies bytes out of memory, either onward from a position that read advances or from a given
 * offset that leaves that position alone.
 */
#include "world/MemoryByteSource.h"

#include <algorithm>
#include <cstring>

namespace melotar::world {

std::size_t MemoryByteSource::read(std::span<char> into) {
  const std::size_t count = std::min(into.size(), bytes_.size() - pos_);
  if (count > 0) std::memcpy(into.data(), bytes_.data() + pos_, count);
  pos_ += count;
  return count;
}

std::size_t MemoryByteSource::readAt(std::uint64_t offset, std::span<char> into) {
  // Tested first, since the subtraction below would wrap for an offset past the end.
  if (offset >= bytes_.size()) return 0;
  const std::size_t count = std::min<std::size_t>(into.size(), bytes_.size() - offset);
  std::memcpy(into.data(), bytes_.data() + offset, count);
  return count;
}

}  // namespace melotar::world
