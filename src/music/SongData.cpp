#include "music/SongData.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_set>

#include "common/AsciiText.h"
#include "common/RunTimeError.h"
#include "common/TextLineReader.h"
#include "common/TunMarkers.h"

namespace melotar::notedesk {
namespace {

constexpr std::string_view kTunEnding = ".tun";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The number that leads a word, as BASIC's VAL reads it: digits up to the
// first other character, 0 when there are none.
int leadingNumber(std::string_view word) {
  int value = 0;
  const auto* end = word.data() + word.size();
  const auto result = std::from_chars(word.data(), end, value);
  if (result.ec != std::errc{}) return 0;
  return value;
}

// A song-title line names a song number, then one blank, then the title.
SongEntry entryFromTitleLine(std::string_view trimmedLine, int entryNumber) {
  std::string_view rest = trimmedLine.substr(tun::kSongTitleLine.size());
  rest = trimBlanks(rest);
  const auto blank = rest.find(' ');
  const std::string_view numberWord = rest.substr(0, blank);
  const std::string_view title = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
  SongEntry entry;
  entry.songNumber = leadingNumber(numberWord);
  entry.text = " " + std::to_string(entryNumber) + ". " + std::string(title);
  return entry;
}

// A line of the file trimmed as it is read in pieces: leading blanks are
// dropped, and a run of blanks is only counted until something follows it,
// so trailing blanks never come out.
class TrimmedLinePieces {
 public:
  explicit TrimmedLinePieces(const std::function<void(std::string_view)>& out) : out_(out) {}

  void add(std::string_view piece) {
    while (!piece.empty()) {
      const std::size_t blanks = std::min(piece.find_first_not_of(' '), piece.size());
      if (started_) heldBlanks_ += blanks;
      piece.remove_prefix(blanks);
      if (piece.empty()) return;
      started_ = true;
      for (; heldBlanks_ > 0; heldBlanks_ -= std::min(heldBlanks_, kBlanks.size())) {
        out_(kBlanks.substr(0, std::min(heldBlanks_, kBlanks.size())));
      }
      const std::size_t text = std::min(piece.find(' '), piece.size());
      out_(piece.substr(0, text));
      piece.remove_prefix(text);
    }
  }

 private:
  static constexpr std::string_view kBlanks = "                                                                ";
  const std::function<void(std::string_view)>& out_;
  bool started_ = false;
  std::size_t heldBlanks_ = 0;
};

// Reads the reader's current line to its end, trimmed, into `use`.
void ReadTrimmedLine(TextLineReader& reader, std::size_t pieceBytes, const std::function<void(std::string_view)>& use) {
  TrimmedLinePieces trimmed(use);
  std::string piece;
  for (bool ended = false; !ended;) {
    piece.clear();
    ended = reader.nextPiece(piece, pieceBytes);
    trimmed.add(piece);
  }
}

// The current line trimmed if that leaves at most `maxBytes`, else nothing;
// the line is read to its end either way.
std::optional<std::string> ReadShortTrimmedLine(TextLineReader& reader, std::size_t maxBytes) {
  std::string text;
  bool tooLong = false;
  ReadTrimmedLine(reader, kSongLinePieceBytes, [&](std::string_view piece) {
    tooLong = tooLong || text.size() + piece.size() > maxBytes;
    if (!tooLong) text.append(piece);
  });
  if (tooLong) return std::nullopt;
  return text;
}

// The current line trimmed, as far as `keptBytes` of it; the line is read to
// its end either way.
std::string ReadTrimmedLineStart(TextLineReader& reader, std::size_t keptBytes) {
  std::string text;
  ReadTrimmedLine(reader, kSongLinePieceBytes, [&](std::string_view piece) {
    if (text.size() < keptBytes) text.append(piece.substr(0, keptBytes - text.size()));
  });
  return text;
}

// The longest song number a start line can carry.
constexpr std::size_t kMaxSongNumberDigits = 9;

}  // namespace

std::string CollectionPathFor(std::string_view path) {
  std::string result(path);
  const bool endsInTun =
      result.size() >= kTunEnding.size() &&
      asciiLowerCase(std::string_view(result).substr(result.size() - kTunEnding.size())) == kTunEnding;
  if (!endsInTun) result += kTunEnding;
  return result;
}

LoadedCollection ReadCollectionEntries(ByteSource& collection) {
  TextLineReader reader(collection);
  LoadedCollection loaded;
  while (!reader.atEnd()) {
    // A line of any length costs what a title can show of it.
    const std::string line = ReadTrimmedLineStart(reader, tun::kMostKeptTextBytes);
    const std::string_view trimmed = line;
    const std::string upper = asciiUpperCase(trimmed.substr(0, tun::kSongTitleLine.size()));
    if (startsWith(upper, tun::kTitleLine)) {
      loaded.title = std::string(trimmed.substr(tun::kTitleLine.size()));
    }
    if (startsWith(upper, tun::kSongTitleLine)) {
      const int entryNumber = static_cast<int>(loaded.entries.size()) + 1;
      loaded.entries.push_back(entryFromTitleLine(trimmed, entryNumber));
    }
  }
  return loaded;
}

std::string SongCountTag(int count) { return " " + std::to_string(count); }

int SongCountFromTag(std::string_view tag) { return leadingNumber(trimBlanks(tag)); }

std::vector<int> SongNumbersInFile(ByteSource& collection) {
  TextLineReader reader(collection);
  std::vector<int> numbers;
  std::unordered_set<int> seen;
  while (!reader.atEnd()) {
    const auto line = ReadShortTrimmedLine(reader, tun::kSongLine.size() + 1 + kMaxSongNumberDigits);
    if (!line) continue;
    const std::string upper = asciiUpperCase(*line);
    if (!startsWith(upper, tun::kSongLine)) continue;
    // One more blank may stand before the number.
    std::string_view word = std::string_view(upper).substr(tun::kSongLine.size());
    if (!word.empty() && word.front() == ' ') word.remove_prefix(1);
    if (word.empty() || word.size() > kMaxSongNumberDigits || word.front() == '0' ||
        word.find_first_not_of("0123456789") != std::string_view::npos)
      continue;
    const int number = leadingNumber(word);
    if (seen.insert(number).second) numbers.push_back(number);
  }
  return numbers;
}

void ForEachSongLine(ByteSource& collection, int songNumber, const std::function<void(const std::string&)>& playLine) {
  std::string line;
  ForEachSongLineInPieces(
      collection, songNumber, [&](std::string_view piece) { line.append(piece); },
      [&] {
        playLine(line);
        line.clear();
      });
}

void ForEachSongLineInPieces(ByteSource& collection, int songNumber,
                             const std::function<void(std::string_view)>& linePiece,
                             const std::function<void()>& lineEnd, std::size_t pieceBytes) {
  TextLineReader reader(collection);
  const std::string number = std::to_string(songNumber);
  const std::string oneBlank = std::string(tun::kSongLine) + number;
  const std::string twoBlanks = std::string(tun::kSongLine) + ' ' + number;
  // Bytes that fail while they are read (a directory, a device error) end
  // the song where they failed, like the end of the bytes.
  try {
    bool found = false;
    while (!found && !reader.atEnd()) {
      const auto line = ReadShortTrimmedLine(reader, twoBlanks.size());
      found = line && (asciiUpperCase(*line) == oneBlank || asciiUpperCase(*line) == twoBlanks);
    }
    if (!found) return;
    while (!reader.atEnd()) {
      // The line's start is held back while it may still be the end marker.
      std::string head;
      bool handedOn = false;
      ReadTrimmedLine(reader, pieceBytes, [&](std::string_view piece) {
        if (handedOn) {
          linePiece(asciiLowerCase(piece));
          return;
        }
        head += asciiLowerCase(piece);
        if (head.size() <= tun::kSongEndsLine.size()) return;
        handedOn = true;
        linePiece(head);
      });
      if (!handedOn && equalIgnoringAsciiCase(head, tun::kSongEndsLine)) break;
      if (!handedOn && !head.empty()) linePiece(head);
      lineEnd();
    }
  } catch (const RunTimeError&) {
  }
}

}  // namespace melotar::notedesk
