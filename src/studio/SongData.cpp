/*
 * Reads a TUN collection as text, one line at a time, to get its title, its list of songs or the
 * lines of one song. Each of the three reading functions opens the file anew and shares no state
 * with the others, so they can be called in any order. Markers are matched without regard to case.
 * The entry list comes from song-title lines and SongNumbersInFile from song lines, so the two
 * need not agree.
 */
#include "studio/SongData.h"

#include <charconv>
#include <memory>
#include <unordered_set>

#include "common/AsciiText.h"
#include "common/RunTimeError.h"
#include "common/TextFile.h"
#include "common/TunMarkers.h"

namespace melotar::studio {
namespace {

constexpr std::string_view kTunEnding = ".tun";

// substr stops at the end of a short text, so a line shorter than the marker compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The number that leads a word, as BASIC's VAL reads it: digits up to the
// first other character, 0 when there are none.
int leadingNumber(std::string_view word) {
  int value = 0;
  const auto* end = word.data() + word.size();
  // from_chars also takes a minus sign, and a number too large for int reports an error, which
  // ends as 0.
  const auto result = std::from_chars(word.data(), end, value);
  if (result.ec != std::errc{}) return 0;
  return value;
}

// A song-title line names a song number, then one blank, then the title.
SongEntry entryFromTitleLine(std::string_view trimmedLine, int entryNumber) {
  // The marker must have been matched already: substr throws when the line is shorter than it.
  std::string_view rest = trimmedLine.substr(tun::kSongTitleLine.size());
  rest = trimBlanks(rest);
  const auto blank = rest.find(' ');
  const std::string_view numberWord = rest.substr(0, blank);
  const std::string_view title = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
  SongEntry entry;
  entry.songNumber = leadingNumber(numberWord);
  // The text shows the place in the list, not the song number: "7 Blues" as first entry gives " 1.
  // Blues" with songNumber 7.
  entry.text = " " + std::to_string(entryNumber) + ". " + std::string(title);
  return entry;
}

}  // namespace

std::string CollectionPathFor(std::string_view path) {
  std::string result(path);
  // The size test comes first, as the subtraction would wrap round for a shorter path.
  const bool endsInTun =
      result.size() >= kTunEnding.size() &&
      asciiLowerCase(std::string_view(result).substr(result.size() - kTunEnding.size())) == kTunEnding;
  if (!endsInTun) result += kTunEnding;
  return result;
}

LoadedCollection ReadCollectionEntries(const std::string& collectionPath) {
  TextLineReader reader(collectionPath);
  LoadedCollection collection;
  std::string line;
  while (reader.next(line)) {
    const std::string_view trimmed = trimBlanks(line);
    const std::string upper = asciiUpperCase(trimmed);
    if (startsWith(upper, tun::kTitleLine)) {
      // Cut from the trimmed line, not the upper-case copy, to keep the title's own case; a later
      // title line replaces an earlier one.
      collection.title = std::string(trimmed.substr(tun::kTitleLine.size()));
    }
    if (startsWith(upper, tun::kSongTitleLine)) {
      const int entryNumber = static_cast<int>(collection.entries.size()) + 1;
      collection.entries.push_back(entryFromTitleLine(trimmed, entryNumber));
    }
  }
  return collection;
}

std::string SongCountTag(int count) { return " " + std::to_string(count); }

// The blank SongCountTag puts in front must go first, since from_chars does not skip it.
int SongCountFromTag(std::string_view tag) { return leadingNumber(trimBlanks(tag)); }

std::vector<int> SongNumbersInFile(const std::string& collectionPath) {
  TextLineReader reader(collectionPath);
  std::vector<int> numbers;
  std::unordered_set<int> seen;
  std::string line;
  while (reader.next(line)) {
    const std::string upper = asciiUpperCase(trimBlanks(line));
    if (!startsWith(upper, tun::kSongLine)) continue;
    // One more blank may stand before the number.
    std::string_view word = std::string_view(upper).substr(tun::kSongLine.size());
    if (!word.empty() && word.front() == ' ') word.remove_prefix(1);
    // Nine digits always fit a 32-bit int. "07" is refused because ForEachSongLine searches for
    // "7" and would not find it.
    if (word.empty() || word.size() > 9 || word.front() == '0' ||
        word.find_first_not_of("0123456789") != std::string_view::npos)
      continue;
    const int number = leadingNumber(word);
    if (seen.insert(number).second) numbers.push_back(number);
  }
  return numbers;
}

// True means the file could be opened, even when the song is not in it; openErrorNumber may be
// null and is set only on false.
bool ForEachSongLine(const std::string& collectionPath, int songNumber,
                     const std::function<void(const std::string&)>& playLine, int* openErrorNumber) {
  std::unique_ptr<TextLineReader> reader;
  try {
    reader = std::make_unique<TextLineReader>(collectionPath);
  } catch (const RunTimeError& error) {
    if (openErrorNumber) *openErrorNumber = error.number();
    return false;
  }
  // A file that fails while it is read (a directory, a device error) ends the
  // song where it failed, like the end of the file.
  std::string line;
  auto readLine = [&] {
    try {
      return reader->next(line);
    } catch (const RunTimeError&) {
      return false;
    }
  };
  const std::string number = std::to_string(songNumber);
  const std::string oneBlank = std::string(tun::kSongLine) + number;
  const std::string twoBlanks = std::string(tun::kSongLine) + ' ' + number;
  bool found = false;
  while (!found && readLine()) {
    const std::string upper = asciiUpperCase(trimBlanks(line));
    // The whole line must match, so song 1 does not stop at song 12.
    found = upper == oneBlank || upper == twoBlanks;
  }
  if (!found) return true;
  while (readLine()) {
    const std::string_view trimmed = trimBlanks(line);
    if (equalIgnoringAsciiCase(trimmed, tun::kSongEndsLine)) break;
    playLine(asciiLowerCase(trimmed));
  }
  return true;
}

}  // namespace melotar::studio
