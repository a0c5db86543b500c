/*
 * Turns arbitrary text into one portable file name by running fixed steps over a single string.
 * Refused characters go first, then leading dots and dashes, trailing ones, device names and
 * length. The trimming helper runs twice, because cutting can expose a new dot or blank at the
 * end.
 */
#include "common/PortableFileName.h"

#include <algorithm>
#include <array>

#include "common/AsciiText.h"
#include "common/Cp437.h"

namespace melotar {
namespace {

constexpr std::string_view kRefusedCharacters = ":*?\"<>|\\/";

// `name` cut to at most `mostBytes`, never inside a UTF-8 sequence.
void CutTo(std::string& name, std::size_t mostBytes) {
  if (name.size() <= mostBytes) return;
  // name[cut] is the first byte dropped. With "aé" (3 bytes) and a limit of 2 it is a continuation
  // byte, so the cut moves back to 1 and leaves "a".
  std::size_t cut = mostBytes;
  while (cut > 0 && IsUtf8Continuation(name[cut])) --cut;
  name.resize(cut);
}

void DropTrailingDotsAndBlanks(std::string& name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
}

}  // namespace

std::string PortableNameCharacters(std::string_view text) {
  std::string name(text);
  for (char& c : name) {
    if (IsAsciiControl(c) || kRefusedCharacters.find(c) != std::string_view::npos) c = '_';
  }
  return name;
}

bool IsDeviceName(std::string_view name) {
  const std::string stem = asciiUpperCase(name.substr(0, name.find('.')));
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  for (const std::string_view device : kPlain) {
    if (stem == device) return true;
  }
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

std::string PortableFileName(std::string_view name, std::size_t mostBytes) {
  std::string portable = PortableNameCharacters(name);
  for (char& c : portable) {
    if (c != '.' && c != '-') break;
    c = '_';
  }
  DropTrailingDotsAndBlanks(portable);
  // Without a dot, find gives npos and min picks the end: "CON" becomes "CON_", "nul.txt" becomes
  // "nul_.txt".
  if (IsDeviceName(portable)) portable.insert(std::min(portable.find('.'), portable.size()), "_");
  CutTo(portable, mostBytes);
  DropTrailingDotsAndBlanks(portable);
  return portable.empty() ? "_" : portable;
}

}  // namespace melotar
