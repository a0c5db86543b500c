#pragma once
// In-memory world sources and TUN sinks for the extractor tests.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "music/Extractor.h"

namespace melotar::testing {

// Hands out the bytes of a string at most `chunkBytes` per read, so that
// reads end at every possible place.
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string bytes, std::size_t chunkBytes = 1 << 20)
      : bytes_(std::move(bytes)), chunkBytes_(chunkBytes) {}

  std::size_t read(std::span<char> into) override {
    const std::size_t n = std::min({into.size(), chunkBytes_, bytes_.size() - pos_});
    std::memcpy(into.data(), bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }

  std::size_t readAt(std::uint64_t offset, std::span<char> into) override {
    ++readAtCalls;
    if (offset >= bytes_.size()) return 0;
    const std::size_t n = std::min<std::size_t>(into.size(), bytes_.size() - offset);
    std::memcpy(into.data(), bytes_.data() + offset, n);
    return n;
  }

  int readAtCalls = 0;

 private:
  std::string bytes_;
  std::size_t chunkBytes_;
  std::size_t pos_ = 0;
};

class StringSink : public TextSink {
 public:
  void write(std::string_view text) override { text_.append(text); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The lines of a TUN text split at CR LF (the last CR LF ends the last line).
inline std::vector<std::string> tunLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const auto end = text.find("\r\n", start);
    if (end == std::string::npos) {
      if (start < text.size()) lines.push_back(text.substr(start) + "<no CR LF>");
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

}  // namespace melotar::testing
