#include "common/VisibleText.h"

#include "common/Cp437.h"

namespace melotar {
namespace {

constexpr unsigned char kDel = 0x7F;
constexpr unsigned char kFirstC1 = 0x80;
constexpr unsigned char kLastC1 = 0x9F;

void appendCaret(std::string& out, unsigned char control) {
  out += '^';
  out += control == kDel ? '?' : static_cast<char>(control ^ 0x40);
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == kDel) {
      appendCaret(out, byte);
      ++at;
      continue;
    }
    const std::size_t length = utf8SequenceLength(text, at);
    if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= kLastC1) {
      out += "M-";  // a C1 control written in UTF-8
      appendCaret(out, static_cast<unsigned char>(text[at + 1] - kFirstC1));
      at += 2;
    } else if (length > 1) {
      out.append(text.substr(at, length));
      at += length;
    } else if (byte >= kFirstC1 && byte <= kLastC1) {
      out += "M-";  // a C1 control as one byte, which 8-bit terminals obey
      appendCaret(out, static_cast<unsigned char>(byte - kFirstC1));
      ++at;
    } else {
      out += static_cast<char>(byte);
      ++at;
    }
  }
  return out;
}

void PrintVisibleLine(std::FILE* out, std::string_view line) {
  const std::string visible = VisibleText(line);
  std::fwrite(visible.data(), 1, visible.size(), out);
  std::fputc('\n', out);
}

}  // namespace melotar
