#pragma once
// Text rules of ASCII, as DOS applied them: case changes touch only the ASCII
// letters (code page 437 letters and UTF-8 in names stay as they are,
// whatever the locale of the process), and trimming drops only blanks
// (byte 32), never tabs.
#include <string>
#include <string_view>

namespace melotar {

// An ASCII control byte: C0 (0-31) or DEL (127). ControlCodeAt
// (VisibleText.h) counts these and the C1 controls.
constexpr bool IsAsciiControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// The text with each ASCII control byte replaced by `with`.
inline std::string ReplaceAsciiControls(std::string_view text, char with) {
  std::string out(text);
  for (char& c : out) {
    if (IsAsciiControl(c)) c = with;
  }
  return out;
}

constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string asciiUpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiUpper(c);
  return out;
}

inline std::string asciiLowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiLower(c);
  return out;
}

constexpr bool equalIgnoringAsciiCase(char a, char b) { return asciiLower(a) == asciiLower(b); }

constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!equalIgnoringAsciiCase(a[i], b[i])) return false;
  }
  return true;
}

// The text without its leading and trailing blanks.
constexpr std::string_view trimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace melotar
