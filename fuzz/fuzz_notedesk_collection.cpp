// Arbitrary bytes as a collection that notedesk loads and plays from: loading
// lists one entry per song-title line, and every line handed to the player is
// trimmed, lower case and free of line ends.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "music/SongData.h"
#include "platform/TextFile.h"

using namespace melotar;

namespace {

std::string trimmedUpper(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  std::size_t first = line.find_first_not_of(' ');
  line = first == std::string::npos ? std::string() : line.substr(first);
  for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchFile file("studio.tun");
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string& path = file.write(data, size);

  // Independent count of title lines: a line ends at CR LF, a lone CR or a lone LF.
  std::size_t titleLines = 0;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    std::string line(bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (trimmedUpper(line).rfind("; $SONG TITLE ", 0) == 0) ++titleLines;
    if (end == std::string_view::npos) break;
    start = end + 1;
    if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }

  FileBytes entries(path);
  notedesk::LoadedCollection loaded = notedesk::ReadCollectionEntries(entries);
  fuzz::check(loaded.entries.size() == titleLines, "one list entry per title line");

  int songNumber = size > 0 ? data[0] % 8 : 1;
  std::size_t handed = 0;
  FileBytes song(path);
  notedesk::ForEachSongLine(song, songNumber, [&](const std::string& line) {
    ++handed;
    fuzz::check(line.find('\n') == std::string::npos, "no LF inside a played line");
    fuzz::check(line.empty() || (line.front() != ' ' && line.back() != ' '), "played lines are trimmed");
    fuzz::check(std::none_of(line.begin(), line.end(), [](char c) { return c >= 'A' && c <= 'Z'; }),
                "played lines are lower case");
  });
  fuzz::check(handed <= size, "never more lines than bytes");
  return 0;
}
