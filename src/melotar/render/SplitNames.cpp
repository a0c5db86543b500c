/*
 * Makes one song's output path from a template. SplitOutputName cuts the template at its slashes
 * before any field is filled, copies parts without a field unchanged and has FilledPart build the
 * rest. There the title goes in last, because its room depends on the length of everything else in
 * the part.
 */
#include "melotar/render/SplitNames.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/PortableFileName.h"

namespace melotar {
namespace {

constexpr std::string_view kAlbumField = "{album}";
constexpr std::string_view kWorldField = "{world}";
constexpr std::string_view kNumberField = "{n}";
constexpr std::string_view kTitleField = "{title}";

// Replaces every `field` in `text` by `value`.
std::string Replaced(std::string text, std::string_view field, const std::string& value) {
  // The search resumes after the inserted value, so a value that itself contains the field cannot
  // make the loop run forever.
  for (std::size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size()))
    text.replace(at, field.size(), value);
  return text;
}

std::size_t CountOf(const std::string& text, std::string_view field) {
  std::size_t count = 0;
  for (std::size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + field.size())) ++count;
  return count;
}

bool HoldsField(const std::string& part) {
  for (const std::string_view field : {kAlbumField, kWorldField, kNumberField, kTitleField}) {
    if (part.find(field) != std::string::npos) return true;
  }
  return false;
}

std::string PaddedNumber(const SplitFields& fields) {
  std::string number = std::to_string(fields.number);
  // Only short numbers are padded: at width 3, 7 becomes "007" while 1234 stays whole.
  if (static_cast<int>(number.size()) < fields.numberWidth)
    number.insert(0, static_cast<std::size_t>(fields.numberWidth) - number.size(), '0');
  return number;
}

// One part of the template, its fields filled in, as one portable name.
std::string FilledPart(const std::string& part, const SplitFields& fields) {
  std::string filled = Replaced(part, kNumberField, PaddedNumber(fields));
  filled = Replaced(filled, kAlbumField, PortableNameCharacters(fields.album));
  filled = Replaced(filled, kWorldField, PortableNameCharacters(fields.world));
  const std::size_t titleUses = CountOf(filled, kTitleField);
  if (titleUses > 0) {
    const std::size_t fixedBytes = filled.size() - titleUses * kTitleField.size();
    // Shares what the limit leaves among the title's uses. At 255 bytes, "07 {title}.mp3" has 7
    // fixed bytes and leaves 248; "{title}-{title}" leaves 127 for each. The first test keeps the
    // unsigned subtraction from wrapping, and the room is at least 1.
    const std::size_t room =
        fixedBytes >= kMostFileNameBytes ? 1 : std::max<std::size_t>((kMostFileNameBytes - fixedBytes) / titleUses, 1);
    std::string title = PortableFileName(fields.title, room);
    filled = Replaced(filled, kTitleField, title);
  }
  // The joined part is checked as a whole, since its fixed text alone may exceed the limit.
  return PortableFileName(filled);
}

}  // namespace

bool NamesEverySong(const std::string& pattern) {
  // Album and world do not count, as songs of one collection can share them.
  return pattern.find(kNumberField) != std::string::npos || pattern.find(kTitleField) != std::string::npos;
}

std::string SplitOutputName(const std::string& pattern, const SplitFields& fields) {
  std::string name;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = pattern.find('/', start);
    const std::string part = pattern.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Empty parts pass through as they are, so a leading or doubled slash is kept.
    name += HoldsField(part) ? FilledPart(part, fields) : part;
    if (slash == std::string::npos) break;
    name += '/';
    start = slash + 1;
  }
  return name;
}

}  // namespace melotar
