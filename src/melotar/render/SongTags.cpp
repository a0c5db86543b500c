#include "melotar/render/SongTags.h"

#include <algorithm>

#include "common/Cp437.h"

namespace melotar::cli {
namespace {

constexpr std::string_view kNumberField = "{n}";
constexpr std::string_view kTitleField = "{title}";
constexpr std::size_t kMostNameBytes = 255;

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Replaces every `field` in `text` by `value`.
std::string Replaced(std::string text, std::string_view field, const std::string& value) {
  for (std::size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size()))
    text.replace(at, field.size(), value);
  return text;
}

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string SongTitleOrFallback(const SongLibrary& library, std::int32_t song) {
  std::string title = Trimmed(cp437ToUtf8(library.songTitle(song)));
  if (!title.empty()) return title;
  const std::string collection = Trimmed(cp437ToUtf8(library.collectionTitle()));
  return (collection.empty() ? "Song" : collection) + " " + std::to_string(song);
}

SoundTags TagsForSongs(const SongLibrary& library, const std::vector<std::int32_t>& songs) {
  SoundTags tags;
  tags.album = Trimmed(cp437ToUtf8(library.collectionTitle()));
  tags.software = kSoftwareName;
  if (songs.size() == 1) {
    tags.title = SongTitleOrFallback(library, songs.front());
    tags.trackNumber = std::to_string(songs.front());
  } else {
    tags.title = tags.album;
  }
  return tags;
}

std::string SafeFileName(const std::string& title, std::size_t mostBytes) {
  std::string name;
  for (const char c : title) {
    const auto byte = static_cast<unsigned char>(c);
    name.push_back(byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' ? '_' : c);
  }
  for (char& c : name) {
    if (c != '.' && c != '-') break;
    c = '_';
  }
  if (name.size() > mostBytes) {
    std::size_t cut = mostBytes;
    while (cut > 0 && IsUtf8Continuation(name[cut])) --cut;
    name.resize(cut);
  }
  return name.empty() ? "_" : name;
}

bool NamesEverySong(const std::string& pattern) {
  return pattern.find(kNumberField) != std::string::npos || pattern.find(kTitleField) != std::string::npos;
}

std::string SplitOutputName(const std::string& pattern, std::int32_t song, int numberWidth, const std::string& title) {
  std::string number = std::to_string(song);
  if (static_cast<int>(number.size()) < numberWidth)
    number.insert(0, static_cast<std::size_t>(numberWidth) - number.size(), '0');
  const std::string withNumber = Replaced(pattern, kNumberField, number);
  // The room the title has: what the last part of the name leaves of 255 bytes.
  const std::size_t slash = withNumber.rfind('/');
  const std::string lastPart = slash == std::string::npos ? withNumber : withNumber.substr(slash + 1);
  std::size_t titleUses = 0;
  for (std::size_t at = lastPart.find(kTitleField); at != std::string::npos; at = lastPart.find(kTitleField, at + 1))
    ++titleUses;
  const std::size_t fixedBytes = lastPart.size() - titleUses * kTitleField.size();
  const std::size_t room =
      titleUses == 0 || fixedBytes >= kMostNameBytes ? kMostNameBytes : (kMostNameBytes - fixedBytes) / titleUses;
  return Replaced(withNumber, kTitleField, SafeFileName(title, std::max<std::size_t>(room, 1)));
}

}  // namespace melotar::cli
