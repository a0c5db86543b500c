#include "terminal/Keys.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "common/AsciiText.h"

namespace melotar::keys {

namespace {

// DOS scan codes of Alt+A .. Alt+Z (keyboard rows QWERTY.., ASDF.., ZXCV..).
constexpr std::array<unsigned char, 26> kAltLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
// Alt+1 .. Alt+9 are 0x78-0x80, Alt+0 is 0x81.
constexpr unsigned char kAltDigitOneScan = 0x78;
constexpr unsigned char kAltDigitZeroScan = 0x81;

std::string extended(unsigned char scan) { return std::string{'\0', static_cast<char>(scan)}; }

struct NamedKey {
  std::string_view key;
  const char* name;
};

constexpr std::array<NamedKey, 35> kNames = {{
    {kEnter, "Enter"},
    {kCtrlEnter, "Ctrl+Enter"},
    {kEsc, "Esc"},
    {kBackspace, "Backspace"},
    {kTab, "Tab"},
    {kSpace, "Space"},
    {kShiftTab, "Shift+Tab"},
    {kHome, "Home"},
    {kUp, "Up"},
    {kPgUp, "PgUp"},
    {kLeft, "Left"},
    {kRight, "Right"},
    {kEnd, "End"},
    {kDown, "Down"},
    {kPgDn, "PgDn"},
    {kInsert, "Insert"},
    {kDelete, "Delete"},
    {kCtrlLeft, "Ctrl+Left"},
    {kCtrlRight, "Ctrl+Right"},
    {kCtrlEnd, "Ctrl+End"},
    {kCtrlPgDn, "Ctrl+PgDn"},
    {kCtrlHome, "Ctrl+Home"},
    {kCtrlPgUp, "Ctrl+PgUp"},
    {kF1, "F1"},
    {kF2, "F2"},
    {kF3, "F3"},
    {kF4, "F4"},
    {kF5, "F5"},
    {kF6, "F6"},
    {kF7, "F7"},
    {kF8, "F8"},
    {kF9, "F9"},
    {kF10, "F10"},
    {kF11, "F11"},
    {kF12, "F12"},
}};

}  // namespace

std::string functionKey(int n) {
  if (n >= 1 && n <= 10) return extended(static_cast<unsigned char>(0x3B + n - 1));
  if (n == 11) return std::string{kF11};
  if (n == 12) return std::string{kF12};
  return {};
}

std::string altKey(char letterOrDigit) {
  const auto c = static_cast<unsigned char>(letterOrDigit);
  if (const char upper = asciiUpper(letterOrDigit); upper >= 'A' && upper <= 'Z')
    return extended(kAltLetterScan[static_cast<std::size_t>(upper - 'A')]);
  if (c == '0') return extended(kAltDigitZeroScan);
  if (c >= '1' && c <= '9') return extended(static_cast<unsigned char>(kAltDigitOneScan + (c - '1')));
  return {};
}

std::optional<char> altLetter(std::string_view key) {
  if (!isExtended(key)) return std::nullopt;
  const auto scan = static_cast<unsigned char>(key[1]);
  for (std::size_t i = 0; i < kAltLetterScan.size(); ++i) {
    if (kAltLetterScan[i] == scan) return static_cast<char>('A' + i);
  }
  if (scan == kAltDigitZeroScan) return '0';
  if (scan >= kAltDigitOneScan && scan < kAltDigitOneScan + 9)
    return static_cast<char>('1' + (scan - kAltDigitOneScan));
  return std::nullopt;
}

std::string keyName(std::string_view key) {
  if (key.empty()) return "none";
  for (const auto& named : kNames) {
    if (named.key == key) return named.name;
  }
  if (auto letter = altLetter(key)) return std::string("Alt+") + *letter;
  char buffer[16];
  if (isExtended(key)) {
    std::snprintf(buffer, sizeof buffer, "0x00 0x%02X", static_cast<unsigned char>(key[1]));
    return buffer;
  }
  if (key.size() == 1) {
    const auto c = static_cast<unsigned char>(key[0]);
    if (c >= 0x21 && c < 0x7F) return std::string{'\'', static_cast<char>(c), '\''};
    std::snprintf(buffer, sizeof buffer, "0x%02X", c);
    return buffer;
  }
  return "?";
}

}  // namespace melotar::keys
