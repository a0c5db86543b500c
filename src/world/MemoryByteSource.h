#pragma once
// The extractor's byte source over bytes already in memory (a world read
// whole, or a member of an archive).
#include <string_view>

#include "music/Extractor.h"

namespace melotar::world {

class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t read(std::span<char> into) override;
  std::size_t readAt(std::uint64_t offset, std::span<char> into) override;

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

}  // namespace melotar::world
