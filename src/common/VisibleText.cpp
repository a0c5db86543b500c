/*
 * Rewrites control characters as printable carets. One function decides whether a control starts
 * at a position and how many bytes it takes; the rewriting loop advances by that count or by a
 * whole UTF-8 sequence, so it never lands inside one.
 */
#include "common/VisibleText.h"

#include <algorithm>

#include "common/AsciiText.h"
#include "common/Cp437.h"

namespace melotar {
namespace {

constexpr unsigned char kDel = 0x7F;
constexpr unsigned char kFirstC1 = 0x80;
constexpr unsigned char kLastC1 = 0x9F;
constexpr unsigned char kC1InUtf8Lead = 0xC2;

void appendCaret(std::string& out, unsigned char control) {
  out += '^';
  // Flipping bit 0x40 gives the caret letter: ESC 0x1B becomes 0x5B, "[".
  out += control == kDel ? '?' : static_cast<char>(control ^ 0x40);
}

}  // namespace

// `at` must be below text.size(), since the byte there is read unchecked.
ControlCode ControlCodeAt(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (IsAsciiControl(text[at])) return {byte, 1};
  const std::size_t length = utf8SequenceLength(text, at);
  // After lead byte C2 the second byte equals the code point, so C2 9B yields 0x9B. C2 A0 and
  // above are printable.
  if (length == 2 && byte == kC1InUtf8Lead && static_cast<unsigned char>(text[at + 1]) <= kLastC1) {
    return {static_cast<unsigned char>(text[at + 1]), 2};
  }
  // A C1 control as one byte outside UTF-8, which 8-bit terminals obey.
  if (length == 0 && byte >= kFirstC1 && byte <= kLastC1) return {byte, 1};
  return {};
}

std::string VisibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const ControlCode control = ControlCodeAt(text, at);
    if (control.bytes == 0) {
      // A whole UTF-8 sequence at once: its continuation bytes are no C1 controls.
      const std::size_t length = std::max<std::size_t>(utf8SequenceLength(text, at), 1);
      out.append(text.substr(at, length));
      // A byte that starts no sequence counts as length 1, so the loop always advances.
      at += length;
      continue;
    }
    if (control.code >= kFirstC1) {
      out += "M-";
      // 0x9B less 0x80 is 0x1B, which gives "M-^[".
      appendCaret(out, static_cast<unsigned char>(control.code - kFirstC1));
    } else {
      appendCaret(out, control.code);
    }
    at += control.bytes;
  }
  return out;
}

void PrintVisibleLine(std::FILE* out, std::string_view line) {
  const std::string visible = VisibleText(line);
  std::fwrite(visible.data(), 1, visible.size(), out);
  std::fputc('\n', out);
}

}  // namespace melotar
